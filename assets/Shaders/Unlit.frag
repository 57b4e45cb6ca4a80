// Colour × texture × vertex colour, no light (fogged like the rest of the street).
#include "Lighting.glsl"
uniform sampler2D uTexture;
uniform vec4 uMatColor;
in vec3 vWorldPos;
in vec2 vUv;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;

void main() {
    vec4 c = texture(uTexture, vUv) * vColor * uMatColor;
    fragColor = vec4(ApplyFog(c.rgb, vWorldPos), c.a);
}
