// One triangle over the whole screen for the sky behind the street.
out vec2 vScreen;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vScreen = p;
    gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
}
