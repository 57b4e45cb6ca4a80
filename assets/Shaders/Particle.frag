// A particle: its texture, or a soft round dot without one, times its colour.
uniform sampler2D uTexture;
uniform vec4 uMatColor;
uniform int uHasTexture;
in vec2 vUv;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;

void main() {
    vec4 t = uHasTexture != 0 ? texture(uTexture, vUv) : vec4(1.0, 1.0, 1.0, smoothstep(0.5, 0.4, length(vUv - 0.5)));
    vec4 c = t * vColor * uMatColor;
    if (c.a < 0.003) discard;
    fragColor = c;
}
