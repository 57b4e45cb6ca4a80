// The sun, the sky's and the ground's ambient light, soft mapped shadows and distance fog,
// shared by the lit shaders. With VERTEX_LIGHT (the cheap look of a software renderer) the
// light and the point's place in the shadow map are worked out per vertex in Surface.vert; a
// pixel reads the shadow map and works out its fog (from a vertex, fog would be wrong across the
// long triangles of the street, whose corners are far away).
uniform vec3 uLightDir;   // where the light travels
uniform vec3 uLightColor; // colour times intensity
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
uniform highp sampler2DShadow uShadowMap;
uniform mat4 uShadowMatrix;
uniform float uShadowStrength;
uniform int uShadowsOn;
uniform int uReceiveShadows;
uniform vec4 uFogColor;
uniform vec2 uFogRange; // start, end; end <= start: no fog
uniform vec3 uCameraPos;

#if defined(VERTEX_LIGHT) && !defined(VERTEX_STAGE)
in vec3 vAmbient;     // the sky's and the ground's light
in vec3 vDirect;      // the sun's, where nothing shadows it
in vec3 vShadowCoord; // the point in the shadow map
#endif

// Where a point falls in the shadow map, pushed out along the normal so that a surface does not
// shadow itself.
vec3 ShadowCoord(vec3 worldPos, vec3 n) {
    vec4 sc = uShadowMatrix * vec4(worldPos + n * 0.05, 1.0);
    return sc.xyz / sc.w;
}

float ShadowAt(vec3 p) {
    if (uShadowsOn == 0 || uReceiveShadows == 0) return 1.0;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float z = p.z - 0.0015;
#ifdef SHADOW_ONE_TAP
    // One filtered tap (it blends 2 x 2 texels): the cheap edge of a software renderer.
    return texture(uShadowMap, vec3(p.xy, z));
#else
    vec2 texel = 1.0 / vec2(textureSize(uShadowMap, 0));
    // Four filtered taps (each already blends 2 x 2 texels): a soft edge of about three texels.
    float sum = texture(uShadowMap, vec3(p.xy + vec2(-0.75, -0.75) * texel, z));
    sum += texture(uShadowMap, vec3(p.xy + vec2(0.75, -0.75) * texel, z));
    sum += texture(uShadowMap, vec3(p.xy + vec2(-0.75, 0.75) * texel, z));
    sum += texture(uShadowMap, vec3(p.xy + vec2(0.75, 0.75) * texel, z));
    return sum * 0.25;
#endif
}

// The light on a surface facing n: what reaches it in the shade, and what the sun adds.
void SunAndSky(vec3 n, out vec3 ambient, out vec3 direct) {
    float ndl = dot(n, -uLightDir);
    // Wrapped diffuse: the dark side still reads its shape, as casual games like it.
    float diffuse = clamp((ndl + 0.3) / 1.3, 0.0, 1.0);
    ambient = mix(uGroundColor, uSkyColor, n.y * 0.5 + 0.5);
    direct = uLightColor * diffuse;
}

vec3 Shade(vec3 albedo, vec3 ambient, vec3 direct, float shadow) {
    return albedo * (ambient + direct * mix(1.0, shadow, uShadowStrength));
}

vec3 Lighting(vec3 albedo, vec3 n, vec3 worldPos) {
    vec3 ambient, direct;
    SunAndSky(n, ambient, direct);
    return Shade(albedo, ambient, direct, ShadowAt(ShadowCoord(worldPos, n)));
}

float FogAmount(vec3 worldPos) {
    if (uFogRange.y <= uFogRange.x) return 0.0;
    float d = distance(worldPos, uCameraPos);
    float f = clamp((d - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
    return f * f;
}

vec3 ApplyFog(vec3 color, vec3 worldPos) {
    return mix(color, uFogColor.rgb, FogAmount(worldPos));
}
