// The sun, the sky's and the ground's ambient light, soft mapped shadows and distance fog,
// shared by the lit shaders.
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

float ShadowFactor(vec3 worldPos, vec3 n) {
    if (uShadowsOn == 0 || uReceiveShadows == 0) return 1.0;
    // Pushed out along the normal, so a surface does not shadow itself.
    vec4 sc = uShadowMatrix * vec4(worldPos + n * 0.05, 1.0);
    vec3 p = sc.xyz / sc.w;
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

vec3 Lighting(vec3 albedo, vec3 n, vec3 worldPos) {
    float ndl = dot(n, -uLightDir);
    // Wrapped diffuse: the dark side still reads its shape, as casual games like it.
    float diffuse = clamp((ndl + 0.3) / 1.3, 0.0, 1.0);
    float shadow = ShadowFactor(worldPos, n);
    float direct = diffuse * mix(1.0, shadow, uShadowStrength);
    vec3 ambient = mix(uGroundColor, uSkyColor, n.y * 0.5 + 0.5);
    return albedo * (ambient + uLightColor * direct);
}

vec3 ApplyFog(vec3 color, vec3 worldPos) {
    if (uFogRange.y <= uFogRange.x) return color;
    float d = distance(worldPos, uCameraPos);
    float f = clamp((d - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
    return mix(color, uFogColor.rgb, f * f);
}
