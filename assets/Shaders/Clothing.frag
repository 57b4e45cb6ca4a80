// Clothes: lit like every surface; "_TextureImpact" (0 … 1) makes a stolen piece flare up,
// brightest at its rim, as it flies into the backpack.
#include "Lighting.glsl"
uniform sampler2D uTexture;
uniform vec4 uMatColor;
uniform float _TextureImpact;
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;

void main() {
    vec4 albedo = texture(uTexture, vUv) * vColor * uMatColor;
    vec3 n = normalize(gl_FrontFacing ? vNormal : -vNormal);
#ifdef VERTEX_LIGHT
    vec3 c = Shade(albedo.rgb, vAmbient, vDirect, ShadowAt(vShadowCoord));
#else
    vec3 c = Lighting(albedo.rgb, n, vWorldPos);
#endif
    float impact = clamp(_TextureImpact, 0.0, 1.0);
    if (impact > 0.0) {
        vec3 toEye = normalize(uCameraPos - vWorldPos);
        float rim = pow(1.0 - clamp(dot(n, toEye), 0.0, 1.0), 2.0);
        c = mix(c, vec3(1.0, 0.97, 0.85), impact * (0.3 + 0.7 * rim));
    }
    fragColor = vec4(ApplyFog(c, vWorldPos), albedo.a);
}
