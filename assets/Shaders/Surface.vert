// Every mesh-based shader's vertex stage. Variants by define: SKINNED (bone matrices from the
// Bones block), CROWD (many characters in one mesh, their bone matrices in a float texture, each
// crowd's from uBoneBase on; with RIGID each vertex follows its first bone alone), PARTICLE
// (camera-facing quads from per-particle data), SHADOW (depth only), VERTEX_LIGHT (the light and
// the shadow map's coordinates per vertex, for the cheap look; Lighting.glsl reads them).
// Instanced: each instance brings its model matrix, colour and sprite rectangle.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
#if defined(SKINNED) || defined(CROWD)
layout(location = 4) in uvec4 aBones;
layout(location = 5) in vec4 aWeights;
#endif
#ifdef SKINNED
layout(std140) uniform Bones {
    mat4 uBones[MAX_BONES];
};
mat4 Bone(uint i) {
    return uBones[i];
}
#endif
#ifdef CROWD
uniform highp sampler2D uBonePalette;
uniform int uBoneBase;
mat4 Bone(uint i) {
    int t = (uBoneBase + int(i)) * 4;
    ivec2 at = ivec2(t % PALETTE_WIDTH, t / PALETTE_WIDTH);
    return mat4(texelFetch(uBonePalette, at, 0), texelFetch(uBonePalette, at + ivec2(1, 0), 0),
                texelFetch(uBonePalette, at + ivec2(2, 0), 0), texelFetch(uBonePalette, at + ivec2(3, 0), 0));
}
#endif
#ifdef PARTICLE
layout(location = 6) in vec4 iPositionSize;
layout(location = 7) in vec4 iColor;
layout(location = 8) in float iRotation;
#else
layout(location = 6) in vec4 iModel0;
layout(location = 7) in vec4 iModel1;
layout(location = 8) in vec4 iModel2;
layout(location = 9) in vec4 iModel3;
layout(location = 10) in vec4 iColor;
layout(location = 11) in vec4 iUvRect;
#endif

#ifdef VERTEX_LIGHT
#define VERTEX_STAGE
#include "Lighting.glsl"
out vec3 vAmbient;
out vec3 vDirect;
out vec3 vShadowCoord;
#endif

uniform mat4 uViewProj;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;

out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec2 vQuadUv;
out vec4 vColor;
out float vWeight;

void main() {
#ifdef PARTICLE
    float c = cos(iRotation);
    float s = sin(iRotation);
    vec2 corner = aPosition.xy;
    vec2 r = vec2(corner.x * c - corner.y * s, corner.x * s + corner.y * c) * iPositionSize.w;
    vec3 world = iPositionSize.xyz + uCameraRight * r.x + uCameraUp * r.y;
    vNormal = cross(uCameraRight, uCameraUp);
    vUv = aUv;
    vColor = iColor * aColor;
#else
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
#if defined(CROWD) && defined(RIGID)
    model = Bone(aBones.x);
#elif defined(SKINNED) || defined(CROWD)
    float total = aWeights.x + aWeights.y + aWeights.z + aWeights.w;
    if (total > 0.0) {
        model = (Bone(aBones.x) * aWeights.x + Bone(aBones.y) * aWeights.y + Bone(aBones.z) * aWeights.z +
                 Bone(aBones.w) * aWeights.w) * (1.0 / total);
    }
#endif
    vec3 world = (model * vec4(aPosition, 1.0)).xyz;
    // The inverse transpose of a rotation-and-scale matrix, without inverting it.
    mat3 m = mat3(model);
    vec3 invScale2 = vec3(1.0 / max(dot(m[0], m[0]), 1e-12), 1.0 / max(dot(m[1], m[1]), 1e-12), 1.0 / max(dot(m[2], m[2]), 1e-12));
    vNormal = m * (aNormal * invScale2);
    vUv = mix(iUvRect.xy, iUvRect.zw, aUv);
    vColor = aColor * iColor;
#endif
    vWorldPos = world;
    vQuadUv = aUv;
    vWeight = aNormal.x;
#ifdef VERTEX_LIGHT
    vec3 n = normalize(vNormal);
    SunAndSky(n, vAmbient, vDirect);
    vShadowCoord = ShadowCoord(world, n);
#endif
    gl_Position = uViewProj * vec4(world, 1.0);
}
