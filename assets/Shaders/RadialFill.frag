// A ring that shows the arc from "_Arc1" degrees (clockwise from the top) over "_Arc2" degrees:
// 360 draws it whole, 0 hides it, values between sweep it.
uniform sampler2D uTexture;
uniform vec4 uMatColor;
uniform float _Arc1;
uniform float _Arc2;
in vec2 vUv;
in vec2 vQuadUv;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;

void main() {
    vec4 c = texture(uTexture, vUv) * vColor * uMatColor;
    vec2 p = vQuadUv - 0.5;
    float angle = mod(degrees(atan(p.x, p.y)) - _Arc1 + 720.0, 360.0);
    float soft = max(fwidth(angle), 0.5);
    float shown = _Arc2 >= 360.0 ? 1.0 : 1.0 - smoothstep(_Arc2 - soft, _Arc2 + soft, angle);
    c.a *= shown;
    if (c.a < 0.003) discard;
    fragColor = c;
}
