// Flat bright surfaces under the sun: colour × texture × vertex colour, lit and shadowed.
#include "Lighting.glsl"
uniform sampler2D uTexture;
uniform vec4 uMatColor;
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;

void main() {
    vec4 albedo = texture(uTexture, vUv) * vColor * uMatColor;
#ifdef VERTEX_LIGHT
    vec3 c = Shade(albedo.rgb, vAmbient, vDirect, ShadowAt(vShadowCoord));
#else
    vec3 n = normalize(gl_FrontFacing ? vNormal : -vNormal);
    vec3 c = Lighting(albedo.rgb, n, vWorldPos);
#endif
    fragColor = vec4(ApplyFog(c, vWorldPos), albedo.a);
}
