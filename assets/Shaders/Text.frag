// Text from the font's distance field: a crisp edge at every size, a heavier stroke for <b>,
// and an optional outline ("_OutlineColor", "_OutlineWidth" in em-relative field units 0 … 0.4).
uniform sampler2D uTexture;
uniform vec4 uMatColor;
uniform vec4 _OutlineColor;
uniform float _OutlineWidth;
in vec2 vUv;
in vec4 vColor;
in float vWeight;
layout(location = 0) out vec4 fragColor;

void main() {
    float d = texture(uTexture, vUv).r;
    float edge = 0.5 - 0.06 * vWeight;
    float w = max(fwidth(d) * 0.75, 0.002);
    vec4 fill = vColor * uMatColor;
    float inner = smoothstep(edge - w, edge + w, d);
    float outline = clamp(_OutlineWidth, 0.0, 0.4);
    vec4 c;
    if (outline > 0.0) {
        float outer = smoothstep(edge - outline - w, edge - outline + w, d);
        vec4 ring = vec4(_OutlineColor.rgb, _OutlineColor.a * fill.a);
        c = mix(ring, fill, inner);
        c.a *= outer;
    } else {
        c = vec4(fill.rgb, fill.a * inner);
    }
    if (c.a < 0.003) discard;
    fragColor = c;
}
