// A translucent shape lying on the street (the cop's vision fan): unlit colour, softened
// toward the far rim when the mesh carries texture coordinates along its radius (v).
uniform sampler2D uTexture;
uniform vec4 uMatColor;
in vec2 vUv;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;

void main() {
    vec4 c = texture(uTexture, vUv) * vColor * uMatColor;
    if (c.a < 0.003) discard;
    fragColor = c;
}
