// Text from the font's distance field: a crisp edge at every size, a heavier stroke for <b>.
uniform sampler2D uTexture;
uniform vec4 uMatColor;
in vec2 vUv;
in vec4 vColor;
in float vWeight;
layout(location = 0) out vec4 fragColor;

void main() {
    float d = texture(uTexture, vUv).r;
    float edge = 0.5 - 0.06 * vWeight;
    float w = max(fwidth(d) * 0.75, 0.002);
    float a = smoothstep(edge - w, edge + w, d);
    vec4 c = vColor * uMatColor;
    c.a *= a;
    if (c.a < 0.003) discard;
    fragColor = c;
}
