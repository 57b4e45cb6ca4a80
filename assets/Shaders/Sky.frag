// The camera's background colour at the horizon, a deeper blue toward the top of the screen.
uniform vec4 uHorizon;
uniform vec4 uZenith;
in vec2 vScreen;
layout(location = 0) out vec4 fragColor;

void main() {
    float t = smoothstep(0.0, 1.0, vScreen.y);
    fragColor = vec4(mix(uHorizon.rgb, uZenith.rgb, t), 1.0);
}
