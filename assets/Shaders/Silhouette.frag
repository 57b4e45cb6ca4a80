// A flat tint where the shape is hidden: drawn with the depth test reversed (only behind what is
// already there) and pulled toward the camera by _Pull world units first, so that the shape's
// own folds (an arm behind the chest) never count as hiding it; only something standing clearly
// in front does. The tint is brightest at the outline, where the shape turns away.
uniform vec4 uMatColor;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform float _Pull;
in vec3 vWorldPos;
in vec3 vNormal;
layout(location = 0) out vec4 fragColor;

void main() {
    vec3 toCamera = normalize(uCameraPos - vWorldPos);
    vec4 pulled = uViewProj * vec4(vWorldPos + toCamera * _Pull, 1.0);
    gl_FragDepth = clamp(pulled.z / pulled.w * 0.5 + 0.5, 0.0, 1.0);
    float facing = abs(dot(normalize(vNormal), toCamera));
    float rim = 1.0 - facing;
    fragColor = vec4(uMatColor.rgb, uMatColor.a * (0.55 + 0.45 * rim));
}
