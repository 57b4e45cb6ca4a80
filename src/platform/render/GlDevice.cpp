/*
 * Draws a planned frame with OpenGL. Render uploads the frame's instance, particle and bone data,
 * draws the shadow map, then the opaque batches, the sky, the transparent batches and the overlay,
 * and resolves the result into an image that Present stretches into the window; in direct mode it
 * draws into the window itself. Meshes, textures and programs are made on first use and cached in
 * Impl, meshes and textures by id and version. Every call needs the GL context current, and the
 * passes lean on state left by the steps before them.
 */
#include "platform/render/GlDevice.h"

#include "platform/core/GameError.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Texture.h"
#include "platform/resources/Resources.h"
#include <algorithm>
#include <array>
#include <cstring>
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h> // WebGL2: OpenGL ES 3.0, with no loader
#else
#include <epoxy/gl.h>
#endif
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>

namespace {
// A rigid crowd (the street's things) reads one matrix a vertex where a character's reads four.
enum Variant {
    STATIC,
    SKINNED,
    CROWD,
    RIGID_CROWD,
    PARTICLE,
    SHADOW_STATIC,
    SHADOW_SKINNED,
    SHADOW_CROWD,
    SHADOW_RIGID_CROWD,
    VARIANT_COUNT
};

// The vertex stage a batch is drawn with, in the main passes or into the shadow map.
Variant VariantOf(const Batch& b, bool shadowPass) {
    // Crowd is tested before skin, so a crowd batch reads its bones from the palette texture
    // whatever its skin pointer says.
    if (shadowPass)
        return b.crowd ? (b.rigid ? SHADOW_RIGID_CROWD : SHADOW_CROWD) : b.skin ? SHADOW_SKINNED : SHADOW_STATIC;
    return b.particles ? PARTICLE : b.crowd ? (b.rigid ? RIGID_CROWD : CROWD) : b.skin ? SKINNED : STATIC;
}

// One interleaved vertex as the GPU reads it: offsets 0, 12, 24, 32, 36 and 44, 60 bytes in all.
// Upload takes its offsets from this struct, but the component counts and types there are written
// by hand and must follow any change.
struct Vertex {
    float position[3];
    float normal[3];
    float uv[2];
    uint8_t color[4];
    uint16_t bones[4];
    float weights[4];
};

// Attribute slots shared with Surface.vert.
constexpr GLuint A_POSITION = 0, A_NORMAL = 1, A_UV = 2, A_COLOR = 3, A_BONES = 4, A_WEIGHTS = 5;
// I_FIRST stands for four slots, 6 to 9, one for each column of the instance matrix. Particles
// reuse 6, 7 and 8 for their own data.
constexpr GLuint I_FIRST = 6, I_COLOR = 10, I_UVRECT = 11;
// Unit 0 belongs to the material's texture; the shadow map and the palette stay bound to 1 and 2
// while batches are drawn.
constexpr GLuint BONES_BINDING = 0;
constexpr int SHADOW_UNIT = 1;
constexpr int PALETTE_UNIT = 2;
// The crowds' palette texture: four RGBA float texels a matrix, this many texels a row (a whole
// number of matrices, as Surface.vert reads them).
constexpr int PALETTE_WIDTH = 1024;
// A crowd's vertex names its bone by a 16-bit number.
constexpr int MAX_CROWD_BONES = 65535;

// What a material property reads when the material does not set it.
float DefaultFloat(const std::string& name) {
    if (name == "_Arc2") return 360.0f;
    return 0.0f;
}

// Returns the file's text with each include line replaced by the named file, read the same way.
// Paths are taken from the Shaders folder, not from the including file.
std::string ReadShaderFile(const std::string& name, int depth = 0) {
    // The top file has depth 0, so five files may nest, 0 to 4. A file that includes itself ends
    // here with an error instead of recursing without end.
    if (depth > 4) throw InvalidDataError("Shaders/" + name + ": includes nest too deep");
    const auto file = Resources::Instance().LocateFile("Shaders/" + name);
    if (!file) throw FileNotFoundError("Shaders/" + name + ": no shader file found in the resource folder");
    std::ifstream in(*file, std::ios::binary);
    std::ostringstream out;
    std::string line;
    while (std::getline(in, line)) {
        // Only a line that starts with exactly this text counts; indentation or other spacing
        // leaves it to the GLSL compiler. The text is 10 characters long, so the name begins at
        // index 10.
        if (line.rfind("#include \"", 0) == 0) {
            const size_t end = line.find('"', 10);
            out << ReadShaderFile(line.substr(10, end - 10), depth + 1) << "\n";
        } else {
            out << line << "\n";
        }
    }
    return out.str();
}

// The caller owns the shader returned. On failure it is deleted before the throw, and the driver's
// log, cut to the buffer, goes into the message.
GLuint Compile(GLenum stage, const std::string& source, const std::string& name) {
    const GLuint s = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        glDeleteShader(s);
        throw InvalidDataError("shader " + name + " does not compile: " + log);
    }
    return s;
}
} // namespace

#ifndef __EMSCRIPTEN__
// A developer's view of where the pixels go (PP_FRAGMENTS=FRAME in the environment, never for
// players): every draw counts the fragments it shades and the samples that pass its depth test,
// summed by pass, shader, vertex stage and material, and the table goes to stderr when the
// renderer closes, as fragments a frame per pixel of the picture. It waits for every draw, so
// the frame rate it shows means nothing.
class FragmentProbe {
public:
    // Null when the variable is unset or empty, or the driver lacks the query extension; the
    // drawing code then skips its probe calls.
    static std::unique_ptr<FragmentProbe> FromEnvironment() {
        const char* on = std::getenv("PP_FRAGMENTS");
        if (!on || !*on) return nullptr;
        if (!epoxy_has_gl_extension("GL_ARB_pipeline_statistics_query")) return nullptr;
        auto probe = std::make_unique<FragmentProbe>();
        // Text that is not a number reads as 0, so counting starts with the first frame.
        probe->from = std::atoll(on);
        return probe;
    }
    FragmentProbe() { glGenQueries(2, queries); }
    // Deletes GL objects, so the probe must go while the context is still current.
    ~FragmentProbe() { glDeleteQueries(2, queries); }

    // Counts only from this frame on (the value of PP_FRAGMENTS), to leave out a menu.
    int64_t from = 0;

    // Begin and End test the same condition, and the frame number moves only in EndFrame, so a
    // query that was begun is also ended.
    void Begin() {
        if (frame < from) return;
        glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, queries[0]);
        glBeginQuery(GL_SAMPLES_PASSED, queries[1]);
    }
    void End(const std::string& label) {
        if (frame < from) return;
        glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
        glEndQuery(GL_SAMPLES_PASSED);
        GLuint64 shaded = 0, passed = 0;
        // Asking for the result blocks until the GPU has finished the draw.
        glGetQueryObjectui64v(queries[0], GL_QUERY_RESULT, &shaded);
        glGetQueryObjectui64v(queries[1], GL_QUERY_RESULT, &passed);
        Tally& t = tally[label];
        t.shaded += shaded;
        t.passed += passed;
        ++t.draws;
    }
    void EndFrame() {
        // Compares before counting up: with a start of 100, frames 0 to 99 are left out of
        // `frames`, just as Begin left their draws out.
        if (frame++ >= from) ++frames;
    }
    void Print(int pixels) const {
        if (frames == 0) return;
        // Scales a total to one frame and one pixel: 3000 fragments over 2 frames of 1000 pixels
        // give 1.5. The early return above keeps the frame count from being zero.
        const double perFrame = 1.0 / (static_cast<double>(frames) * pixels);
        double shaded = 0, passed = 0;
        std::fprintf(stderr, "fragments a frame per pixel over %lld frames (shaded, passing depth, draws a frame):\n",
                     static_cast<long long>(frames));
        for (const auto& [label, t] : tally) {
            std::fprintf(stderr, "  %-60s %7.3f %7.3f %6.1f\n", label.c_str(), t.shaded * perFrame, t.passed * perFrame,
                         static_cast<double>(t.draws) / frames);
            // The shadow map's texels are not pixels of the picture, so labels starting with
            // "shadow", as DrawShadows writes them, stay out of the sum.
            if (label.rfind("shadow", 0) != 0) shaded += t.shaded * perFrame, passed += t.passed * perFrame;
        }
        std::fprintf(stderr, "  %-60s %7.3f %7.3f\n", "all but the shadow map", shaded, passed);
    }

private:
    struct Tally {
        uint64_t shaded = 0, passed = 0, draws = 0;
    };
    GLuint queries[2] = {0, 0};
    std::map<std::string, Tally> tally;
    int64_t frame = 0, frames = 0;
};
#else
// The same interface with empty bodies, so the drawing code needs no platform checks around its
// probe calls.
class FragmentProbe {
public:
    static std::unique_ptr<FragmentProbe> FromEnvironment() { return nullptr; }
    void Begin() {}
    void End(const std::string&) {}
    void EndFrame() {}
    void Print(int) const {}
};
#endif

// Holds every GL object and cache, which keeps GL types out of the class's header.
struct GlDevice::Impl {
    // A linked program with its uniform locations. A location of -1 means the linked shader does
    // not use that uniform, and the setters test for it.
    struct Program {
        GLuint id = 0;
        GLint viewProj = -1, cameraRight = -1, cameraUp = -1, cameraPos = -1;
        GLint lightDir = -1, lightColor = -1, skyColor = -1, groundColor = -1;
        GLint shadowMap = -1, shadowMatrix = -1, shadowStrength = -1, shadowsOn = -1, receiveShadows = -1;
        GLint fogColor = -1, fogRange = -1;
        GLint texture = -1, matColor = -1, hasTexture = -1;
        GLint bonePalette = -1, boneBase = -1;
        std::vector<std::pair<std::string, GLint>> floats, colors; // the material's named properties
        int64_t frameSet = -1;                                     // the frame whose uniforms it holds
        bool overlaySet = false;
    };
    // Capacities count vertices and indices, not bytes, and can exceed what the mesh now holds.
    // indexCount is what may be drawn.
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        size_t vertexCapacity = 0, indexCapacity = 0;
        GLsizei indexCount = 0;
        uint64_t version = 0;
        int64_t lastUsed = 0;
    };
    struct GpuTexture {
        GLuint id = 0;
        int width = 0, height = 0, channels = 0;
        uint64_t version = 0;
        int64_t lastUsed = 0;
    };

    int width, height;
    bool gles = false;
    RenderSettings settings;
    int samples = 0;
    // Where the virtual screen lands in the target (the window's letterbox when drawing direct).
    int viewX = 0, viewY = 0, viewW = 0, viewH = 0, targetW = 0, targetH = 0;
    // Offscreen drawing goes into the multisampled buffers and is resolved into resolveColor; in
    // direct mode none of these five is created and they stay 0.
    GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
    GLuint resolveFbo = 0, resolveColor = 0;
    GLuint shadowFbo = 0, shadowDepth = 0;
    GLuint instanceVbo = 0, particleVbo = 0, bonesUbo = 0, emptyVao = 0;
    GLuint paletteTexture = 0;
    int paletteRows = 0;
    // These capacities are in bytes, unlike those of a GpuMesh.
    size_t instanceCapacity = 0, particleCapacity = 0, bonesCapacity = 0;
    // The frame's skin palette goes up once and each draw binds its range; a GPU whose uniform
    // offsets need more than the palette's alignment gets each draw's matrices uploaded instead.
    bool bonePalette = true;
    // Maps a shader's name to its row in `programs`. A row has one program per Variant, and the
    // pointers in it keep a Program in place when the vector grows, so `bound` stays good.
    std::unordered_map<std::string, int> shaderSlots;
    std::vector<std::array<std::unique_ptr<Program>, VARIANT_COUNT>> programs;
    std::unique_ptr<Program> sky;
    std::unordered_map<uint64_t, GpuMesh> meshes;
    std::unordered_map<uint64_t, GpuTexture> textures;
    std::vector<Vertex> scratch;                    // interleaving buffer, reused
    std::array<std::vector<uint8_t>, 2> mipScratch; // a mip level and the one it is halved from
    mutable std::vector<uint8_t> readback;
    int64_t frame = 0;
    // Borrowed from the caller of Render and set at its start; the drawing methods below read them
    // without a check.
    const FrameParams* params = nullptr;
    RenderStats* stats = nullptr;
    // Current GL state, to skip repeated calls.
    const Program* bound = nullptr;
    std::unique_ptr<FragmentProbe> probe;

    Impl(int w, int h, const RenderSettings& s)
        : width(w), height(h), settings(s), samples(s.samples), viewW(w), viewH(h), targetW(w), targetH(h) {}

    // The version line must come first in a shader, so defines and file text are appended after
    // it. A fragment shader in ES has no default float precision, so one is declared here.
    std::string Header(GLenum stage) const {
        std::string h = gles ? "#version 300 es\n" : "#version 330 core\n";
        if (stage == GL_FRAGMENT_SHADER && gles) h += "precision highp float;\nprecision highp int;\n";
        return h;
    }

    // Compiles both stages with the same defines, links them, and looks up what the drawing code
    // will set. It leaves the new program in use.
    std::unique_ptr<Program> Link(const std::string& vertFile, const std::string& fragFile,
                                  const std::string& defines) {
        const std::string name = vertFile + "+" + fragFile;
        const GLuint vs =
            Compile(GL_VERTEX_SHADER, Header(GL_VERTEX_SHADER) + defines + ReadShaderFile(vertFile), name);
        GLuint fs = 0;
        // If the fragment stage fails to read or compile, the finished vertex shader must still be
        // freed before the error goes on.
        try {
            fs = Compile(GL_FRAGMENT_SHADER, Header(GL_FRAGMENT_SHADER) + defines + ReadShaderFile(fragFile), name);
        } catch (...) {
            glDeleteShader(vs);
            throw;
        }
        auto p = std::make_unique<Program>();
        p->id = glCreateProgram();
        glAttachShader(p->id, vs);
        glAttachShader(p->id, fs);
        glLinkProgram(p->id);
        // The shaders are attached, so GL only marks them here and frees them together with the
        // program.
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(p->id, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[2048];
            glGetProgramInfoLog(p->id, sizeof log, nullptr, log);
            glDeleteProgram(p->id);
            throw InvalidDataError("shader " + name + " does not link: " + log);
        }
        auto loc = [&](const char* n) { return glGetUniformLocation(p->id, n); };
        p->viewProj = loc("uViewProj");
        p->cameraRight = loc("uCameraRight");
        p->cameraUp = loc("uCameraUp");
        p->cameraPos = loc("uCameraPos");
        p->lightDir = loc("uLightDir");
        p->lightColor = loc("uLightColor");
        p->skyColor = loc("uSkyColor");
        p->groundColor = loc("uGroundColor");
        p->shadowMap = loc("uShadowMap");
        p->shadowMatrix = loc("uShadowMatrix");
        p->shadowStrength = loc("uShadowStrength");
        p->shadowsOn = loc("uShadowsOn");
        p->receiveShadows = loc("uReceiveShadows");
        p->fogColor = loc("uFogColor");
        p->fogRange = loc("uFogRange");
        p->texture = loc("uTexture");
        p->matColor = loc("uMatColor");
        p->hasTexture = loc("uHasTexture");
        p->bonePalette = loc("uBonePalette");
        p->boneBase = loc("uBoneBase");
        // Finds the material's own properties by asking the linked program, so a new shader
        // property needs no code here: a leading underscore and a type of float or vec4 are
        // enough. Uniforms the compiler dropped are not listed.
        GLint count = 0;
        glGetProgramiv(p->id, GL_ACTIVE_UNIFORMS, &count);
        for (GLint i = 0; i < count; ++i) {
            char n[128];
            GLint size = 0;
            GLenum type = 0;
            glGetActiveUniform(p->id, static_cast<GLuint>(i), sizeof n, nullptr, &size, &type, n);
            if (n[0] != '_') continue;
            if (type == GL_FLOAT) p->floats.emplace_back(n, loc(n));
            if (type == GL_FLOAT_VEC4) p->colors.emplace_back(n, loc(n));
        }
        // Programs without a Bones block are left as they are; the others read it from the shared
        // binding point.
        const GLuint block = glGetUniformBlockIndex(p->id, "Bones");
        if (block != GL_INVALID_INDEX) glUniformBlockBinding(p->id, block, BONES_BINDING);
        // Sampler units are stored in the program itself, so setting them once is enough, but the
        // program has to be in use for it.
        glUseProgram(p->id);
        if (p->texture >= 0) glUniform1i(p->texture, 0);
        if (p->shadowMap >= 0) glUniform1i(p->shadowMap, SHADOW_UNIT);
        if (p->bonePalette >= 0) glUniform1i(p->bonePalette, PALETTE_UNIT);
        // The call above went round the `bound` cache. Clearing it makes the next user bind its
        // program again.
        bound = nullptr;
        return p;
    }

    // Returns the program for a shader and vertex stage, building it on first use; that draw pays
    // for the compile and may throw.
    Program& GetProgram(const std::string& shader, Variant v) {
        auto it = shaderSlots.find(shader);
        if (it == shaderSlots.end()) {
            // The index is taken from the size before the row is added, so the name points at the
            // row that follows.
            it = shaderSlots.emplace(shader, static_cast<int>(programs.size())).first;
            programs.emplace_back();
        }
        std::unique_ptr<Program>& slot = programs[it->second][v];
        if (!slot) {
            std::string defines;
            // The shader's bone array is sized by the same constant that sizes BONE_BLOCK_BYTES
            // and clamps bone numbers in Upload.
            if (v == SKINNED || v == SHADOW_SKINNED)
                defines +=
                    "#define SKINNED\n#define MAX_BONES " + std::to_string(SkinnedMeshRenderer::MAX_BONES) + "\n";
            const bool rigid = v == RIGID_CROWD || v == SHADOW_RIGID_CROWD;
            // A rigid crowd gets both CROWD and RIGID: it reads the same palette texture.
            if (v == CROWD || v == SHADOW_CROWD || rigid)
                defines += "#define CROWD\n#define PALETTE_WIDTH " + std::to_string(PALETTE_WIDTH) + "\n";
            if (rigid) defines += "#define RIGID\n";
            if (v == PARTICLE) defines += "#define PARTICLE\n";
            const bool shadow =
                v == SHADOW_STATIC || v == SHADOW_SKINNED || v == SHADOW_CROWD || v == SHADOW_RIGID_CROWD;
            if (shadow) defines += "#define SHADOW\n";
            if (settings.oneTapShadows) defines += "#define SHADOW_ONE_TAP\n";
            // Shadow stages write depth only, so they get no lighting define.
            if (settings.vertexLight && !shadow) defines += "#define VERTEX_LIGHT\n";
            // Every shadow stage uses Shadow.frag whatever shader is named, which is why
            // DrawShadows can ask for all of them under one name.
            const std::string frag = shadow ? "Shadow.frag" : shader + ".frag";
            slot = Link("Surface.vert", frag, defines);
        }
        return *slot;
    }

    // Binds the program and brings its frame uniforms up to date. These are kept by the program,
    // so a second batch with the same program in the same frame and pass returns early; it rests
    // on the frame number changing between frames.
    void Use(Program& p, bool overlay) {
        if (bound != &p) {
            glUseProgram(p.id);
            bound = &p;
        }
        // Frame uniforms once per program and frame (the overlay has its own projection).
        if (p.frameSet == frame && p.overlaySet == overlay) return;
        // Frame and pass are remembered together, since a program used for the scene and then for
        // the overlay needs the other projection.
        p.frameSet = frame;
        p.overlaySet = overlay;
        const FrameParams& f = *params;
        const glm::mat4& vp = overlay ? f.overlayProj : f.view.viewProj;
        if (p.viewProj >= 0) glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, &vp[0][0]);
        if (p.cameraRight >= 0) glUniform3fv(p.cameraRight, 1, &f.cameraRight[0]);
        if (p.cameraUp >= 0) glUniform3fv(p.cameraUp, 1, &f.cameraUp[0]);
        if (p.cameraPos >= 0) glUniform3fv(p.cameraPos, 1, &f.view.cameraPosition[0]);
        if (p.lightDir >= 0) glUniform3fv(p.lightDir, 1, &f.lightDirection[0]);
        if (p.lightColor >= 0) glUniform3fv(p.lightColor, 1, &f.lightColor[0]);
        if (p.skyColor >= 0) glUniform3fv(p.skyColor, 1, &f.skyColor[0]);
        if (p.groundColor >= 0) glUniform3fv(p.groundColor, 1, &f.groundColor[0]);
        if (p.shadowMatrix >= 0) {
            // Clip space of the light to texture space of the map.
            glm::mat4 bias(0.5f);
            // Halves and shifts: a clip coordinate of -1 becomes 0 and 1 becomes 1, in x, y and
            // depth alike. The last 1 keeps w unchanged.
            bias[3] = glm::vec4(0.5f, 0.5f, 0.5f, 1.0f);
            const glm::mat4 m = bias * f.lightViewProj;
            glUniformMatrix4fv(p.shadowMatrix, 1, GL_FALSE, &m[0][0]);
        }
        if (p.shadowStrength >= 0) glUniform1f(p.shadowStrength, f.shadowStrength);
        // The canvas takes no shadows, even in a frame that has a shadow map.
        if (p.shadowsOn >= 0) glUniform1i(p.shadowsOn, f.shadows && !overlay ? 1 : 0);
        if (p.fogColor >= 0) glUniform4fv(p.fogColor, 1, &f.fogColor[0]);
        if (p.fogRange >= 0) {
            // The overlay gets a zero range in place of the sun's, the same value a frame without
            // a sun carries.
            const glm::vec2 none(0.0f);
            glUniform2fv(p.fogRange, 1, overlay ? &none[0] : &f.fogRange[0]);
        }
    }

    // `maxBone`: the highest bone a vertex may name (a crowd's run past one skeleton's).
    GpuMesh& Upload(const Mesh& mesh, int maxBone = SkinnedMeshRenderer::MAX_BONES - 1) {
        // A mesh seen for the first time gets an empty entry here, with vao 0, and is built below.
        GpuMesh& g = meshes[mesh.Id()];
        g.lastUsed = frame;
        // An unchanged version returns before the vertex arrays are read. Crowds depend on this:
        // their CPU vertices are freed after the first upload while the version stays.
        if (g.vao && g.version == mesh.Version()) return g;
        // The vertex array remembers the attribute layout and the index buffer, so this is done
        // once per mesh; later uploads only refill the same two buffers.
        if (!g.vao) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ibo);
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            const GLsizei stride = sizeof(Vertex);
            glEnableVertexAttribArray(A_POSITION);
            glVertexAttribPointer(A_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(offsetof(Vertex, position)));
            glEnableVertexAttribArray(A_NORMAL);
            glVertexAttribPointer(A_NORMAL, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(offsetof(Vertex, normal)));
            glEnableVertexAttribArray(A_UV);
            glVertexAttribPointer(A_UV, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
            glEnableVertexAttribArray(A_COLOR);
            glVertexAttribPointer(A_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                  reinterpret_cast<void*>(offsetof(Vertex, color)));
            glEnableVertexAttribArray(A_BONES);
            // The integer form of the call: bone numbers must reach the shader as integers, not
            // converted to floats.
            glVertexAttribIPointer(A_BONES, 4, GL_UNSIGNED_SHORT, stride,
                                   reinterpret_cast<void*>(offsetof(Vertex, bones)));
            glEnableVertexAttribArray(A_WEIGHTS);
            glVertexAttribPointer(A_WEIGHTS, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(offsetof(Vertex, weights)));
            // Bound while the vertex array is bound, which makes the index buffer part of it.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
            // Slots 6 to 11 step once per instance instead of once per vertex. Their pointers are
            // set for each batch in PointInstances.
            for (GLuint a = I_FIRST; a <= I_UVRECT; ++a)
                glVertexAttribDivisor(a, 1);
            glVertexAttribDivisor(I_FIRST + 2, 1);
        }
        // Interleave into the reused scratch buffer.
        const size_t n = mesh.positions.size();
        scratch.resize(n);
        // A stream counts only if it has one entry per vertex. Otherwise its default is used: a
        // normal pointing up, a zero uv, white.
        const bool hasNormals = mesh.normals.size() == n, hasUvs = mesh.uvs.size() == n,
                   hasColors = mesh.colors.size() == n;
        // Indices and weights are needed together; without both, every bone and weight is written
        // as 0.
        const bool skinned = mesh.boneWeights.size() == n && mesh.boneIndices.size() == n;
        for (size_t i = 0; i < n; ++i) {
            Vertex& v = scratch[i];
            std::memcpy(v.position, &mesh.positions[i][0], sizeof v.position);
            const glm::vec3 nn = hasNormals ? mesh.normals[i] : glm::vec3(0, 1, 0);
            std::memcpy(v.normal, &nn[0], sizeof v.normal);
            const glm::vec2 uv = hasUvs ? mesh.uvs[i] : glm::vec2(0.0f);
            std::memcpy(v.uv, &uv[0], sizeof v.uv);
            const glm::vec4 c = hasColors ? glm::clamp(mesh.colors[i], 0.0f, 1.0f) : glm::vec4(1.0f);
            // Adding a half before the cut rounds to the nearest step: 0.5 becomes 128. The clamp
            // above keeps the result within a byte.
            for (int k = 0; k < 4; ++k)
                v.color[k] = static_cast<uint8_t>(c[k] * 255.0f + 0.5f);
            for (int k = 0; k < 4; ++k) {
                const int b = skinned ? mesh.boneIndices[i][k] : 0;
                // Keeps a bone number inside the block or palette the shader may index, and within
                // 16 bits.
                v.bones[k] = static_cast<uint16_t>(std::clamp(b, 0, maxBone));
                v.weights[k] = skinned ? mesh.boneWeights[i][k] : 0.0f;
            }
        }
        // Must precede the index upload: the element buffer binding belongs to the bound vertex
        // array, so with another one bound the indices would land in that mesh's buffer.
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        if (n > g.vertexCapacity) {
            // Grows by half at least, so that a mesh gaining a little each time does not
            // reallocate each time: from 1000, a need of 1200 gives 1500.
            g.vertexCapacity = std::max(n, g.vertexCapacity * 3 / 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.vertexCapacity * sizeof(Vertex)), nullptr,
                         GL_DYNAMIC_DRAW);
        }
        if (n) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(n * sizeof(Vertex)), scratch.data());
        // Indices past the vertices would read garbage: such a mesh draws nothing.
        const bool indicesOk = std::all_of(mesh.indices.begin(), mesh.indices.end(), [n](uint32_t i) { return i < n; });
        const size_t ni = indicesOk ? mesh.indices.size() : 0;
        if (ni > g.indexCapacity) {
            g.indexCapacity = std::max(ni, g.indexCapacity * 3 / 2);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.indexCapacity * sizeof(uint32_t)), nullptr,
                         GL_DYNAMIC_DRAW);
        }
        if (ni)
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ni * sizeof(uint32_t)),
                            mesh.indices.data());
        // Drops an unfinished last triangle: 100 indices draw as 99.
        g.indexCount = static_cast<GLsizei>(ni - ni % 3);
        g.version = mesh.Version();
        return g;
    }

    // Returns the GL texture for `t`, uploading it if it is new or its version changed. An upload
    // leaves the texture bound to the active unit.
    GLuint TextureFor(const Texture& t) {
        GpuTexture& g = textures[t.Id()];
        g.lastUsed = frame;
        if (g.id && g.version == t.Version()) return g.id;
        const bool fresh = !g.id;
        if (fresh) glGenTextures(1, &g.id);
        glBindTexture(GL_TEXTURE_2D, g.id);
        const bool single = t.channels == 1;
        const GLenum format = single ? GL_RED : GL_RGBA;
        const GLenum internal = single ? GL_R8 : GL_RGBA8;
        // Rows are tightly packed, and a one-channel row need not be a multiple of four bytes,
        // which GL would assume by default.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // A texture with no size, an odd channel count or too few pixels is replaced by a single
        // white pixel, so that no upload reads past its data.
        const bool valid = t.width > 0 && t.height > 0 && (t.channels == 1 || t.channels == 4) &&
                           t.pixels.size() >= static_cast<size_t>(t.width) * t.height * t.channels;
        const uint8_t white[4] = {255, 255, 255, 255};
        const int w = valid ? t.width : 1, h = valid ? t.height : 1;
        const void* data = valid ? t.pixels.data() : white;
        // Storage can be refilled in place only while size and channel count stay the same;
        // otherwise it is allocated anew.
        const bool resized = fresh || g.width != w || g.height != h || g.channels != t.channels;
        const GLenum upload = valid ? format : GL_RGBA;
        if (resized)
            glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), w, h, 0, upload, GL_UNSIGNED_BYTE, data);
        else
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, format, GL_UNSIGNED_BYTE, data);
        // The minifying filter must agree with this: one that reads mip levels on a texture
        // without them makes the texture incomplete, and it would sample as black.
        const bool mips = t.mipmaps && valid;
        if (mips) UploadMipChain(t, internal, format, resized);
        const bool point = t.filter == Texture::Filter::Point;
        glTexParameteri(
            GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
            point ? (mips ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST)
                  : (mips ? (settings.blendMips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST) : GL_LINEAR));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
        const GLint wrap = t.wrap == Texture::Wrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        g.width = w;
        g.height = h;
        g.channels = t.channels;
        // Recorded last, once the pixels are up, so the next call with the same version returns
        // early.
        g.version = t.Version();
        return g.id;
    }

    // The smaller levels, halved on the CPU: llvmpipe would first compile a blit shader for
    // glGenerateMipmap, tens of milliseconds for each of the first textures of the launch.
    void UploadMipChain(const Texture& t, GLenum internal, GLenum format, bool resized) {
        const uint8_t* level = t.pixels.data();
        int w = t.width, h = t.height;
        // Runs until both sides are 1: an 8 by 2 texture gets levels of 4 by 1, 2 by 1 and 1 by 1.
        // A full chain is needed for the texture to be complete.
        for (int i = 1; w > 1 || h > 1; ++i) {
            // The two buffers take turns, level 1 in the second, level 2 in the first, so a level
            // is not written over the one it is halved from.
            std::vector<uint8_t>& next = mipScratch[i % 2];
            Texture::HalveInto(level, w, h, t.channels, next);
            // Halved only after HalveInto, which takes the size of the source level. A side
            // already at 1 stays there.
            w = std::max(1, w / 2);
            h = std::max(1, h / 2);
            if (resized)
                glTexImage2D(GL_TEXTURE_2D, i, static_cast<GLint>(internal), w, h, 0, format, GL_UNSIGNED_BYTE,
                             next.data());
            else
                glTexSubImage2D(GL_TEXTURE_2D, i, 0, 0, w, h, format, GL_UNSIGNED_BYTE, next.data());
            level = next.data();
        }
    }

    // Points the instance slots at a batch's first entry in the shared buffer. OpenGL ES 3.0 has
    // no draw call with a base instance, so the start goes into the pointers. They are stored in
    // the bound vertex array, so the mesh's own must be bound first.
    void PointInstances(size_t firstInstance, bool particles) {
        if (particles) {
            glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
            const GLsizei stride = sizeof(ParticleInstance);
            const size_t base = firstInstance * sizeof(ParticleInstance);
            glEnableVertexAttribArray(I_FIRST);
            // Four floats starting at position: the three coordinates and the size that follows
            // them in ParticleInstance.
            glVertexAttribPointer(I_FIRST, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(base + offsetof(ParticleInstance, position)));
            glEnableVertexAttribArray(I_FIRST + 1);
            glVertexAttribPointer(I_FIRST + 1, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(base + offsetof(ParticleInstance, color)));
            glEnableVertexAttribArray(I_FIRST + 2);
            glVertexAttribPointer(I_FIRST + 2, 1, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(base + offsetof(ParticleInstance, rotation)));
            // The same mesh may have been drawn with matrices before, which left these slots on in
            // its vertex array, pointing at data of another layout.
            for (GLuint a = I_FIRST + 3; a <= I_UVRECT; ++a)
                glDisableVertexAttribArray(a);
            return;
        }
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        const GLsizei stride = sizeof(InstanceData);
        const size_t base = firstInstance * sizeof(InstanceData);
        // The first 64 bytes of an instance are read as four columns of 16 bytes, so the matrix
        // has to stay the first field of InstanceData.
        for (GLuint c = 0; c < 4; ++c) {
            glEnableVertexAttribArray(I_FIRST + c);
            glVertexAttribPointer(I_FIRST + c, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(base + c * sizeof(glm::vec4)));
        }
        glEnableVertexAttribArray(I_COLOR);
        glVertexAttribPointer(I_COLOR, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(InstanceData, color)));
        glEnableVertexAttribArray(I_UVRECT);
        glVertexAttribPointer(I_UVRECT, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(InstanceData, uvRect)));
    }

    // Sets what differs from batch to batch. The program must be in use already, since the uniform
    // calls write to the current one.
    void SetMaterial(Program& p, const Material& m, const Texture* overrideTexture, bool receiveShadows) {
        if (p.matColor >= 0) glUniform4fv(p.matColor, 1, &m.color[0]);
        if (p.receiveShadows >= 0) glUniform1i(p.receiveShadows, receiveShadows ? 1 : 0);
        // The item's own texture wins over the material's; with neither, the white texture is
        // bound and uHasTexture is 0.
        const Texture* t = overrideTexture ? overrideTexture : m.texture.get();
        if (p.hasTexture >= 0) glUniform1i(p.hasTexture, t ? 1 : 0);
        if (p.texture >= 0) {
            // Unit 0 has to be active before TextureFor runs, as an upload there binds its texture
            // to the active unit and would replace the palette or the shadow map.
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, TextureFor(t ? *t : *Texture::White()));
        }
        for (const auto& [name, location] : p.floats)
            glUniform1f(location, m.HasFloat(name) ? m.GetFloat(name) : DefaultFloat(name));
        for (const auto& [name, location] : p.colors) {
            // A colour the material does not set reads as white.
            const glm::vec4 c = m.GetColor(name, glm::vec4(1.0f));
            glUniform4fv(location, 1, &c[0]);
        }
    }

    // Sets each state both ways, on or off, so that nothing of the batch before leaks into this
    // one.
    void SetRenderState(const Material& m, bool overlay) {
        if (m.doubleSided || overlay)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        if (overlay) {
            // Without the depth test nothing is written to the depth buffer either, so overlay
            // batches cover each other in the order they are drawn.
            glDisable(GL_DEPTH_TEST);
        } else {
            glEnable(GL_DEPTH_TEST);
            glDepthMask(m.depthWrite ? GL_TRUE : GL_FALSE);
            glDepthFunc(m.depthTest == DepthTest::Greater ? GL_GREATER : GL_LEQUAL);
        }
        switch (m.blend) {
        case BlendMode::Opaque: glDisable(GL_BLEND); break;
        case BlendMode::Transparent:
            glEnable(GL_BLEND);
            // Alpha has its own factors so that the target's coverage holds: 0.5 over an opaque
            // pixel gives 0.5 + 0.5 = 1. With the colour factors it would fall to 0.75.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Additive:
            glEnable(GL_BLEND);
            // Adds colour in proportion to the source's alpha and leaves the target's alpha alone.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            break;
        }
        // Shapes lying on another surface sit just above it.
        if (m.depthOffset) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            // Negative values pull the depth towards the viewer, so the shape wins against the
            // surface it lies on.
            glPolygonOffset(-1.0f, -2.0f);
        } else {
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
    }

    // Draws one batch in the main passes. The program comes first, since the material, the crowd's
    // bone base and the frame uniforms are all written to the one in use.
    void DrawBatch(const Batch& b, bool overlay) {
        const Material& m = *b.material;
        Program& p = GetProgram(m.shader, VariantOf(b, false));
        Use(p, overlay);
        SetRenderState(m, overlay);
        SetMaterial(p, m, b.texture, b.receiveShadows && !overlay);
        GpuMesh& g = UploadFor(b, p);
        // Returns before the draw is counted; this happens for an empty mesh or one whose indices
        // were refused.
        if (g.indexCount == 0) return;
        // A cached mesh comes back from UploadFor without its vertex array bound, so it is bound
        // here before the instance pointers are set.
        glBindVertexArray(g.vao);
        if (b.skin) UploadBones(b);
        if (overlay) {
            // A negative width means no clipping. A width of zero still clips, and hides
            // everything.
            if (b.clipRect.z >= 0) {
                glEnable(GL_SCISSOR_TEST);
                // Clip rectangles are in virtual-screen pixels; the view may be scaled into a window.
                const float sx = static_cast<float>(viewW) / width, sy = static_cast<float>(viewH) / height;
                glScissor(viewX + static_cast<GLint>(b.clipRect.x * sx), viewY + static_cast<GLint>(b.clipRect.y * sy),
                          static_cast<GLsizei>(b.clipRect.z * sx), static_cast<GLsizei>(b.clipRect.w * sy));
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
        }
        PointInstances(static_cast<size_t>(b.firstInstance), b.particles);
        if (probe) probe->Begin();
        DrawElements(b, g);
        if (probe)
            probe->End(ProbeLabel(overlay ? "overlay" : m.blend == BlendMode::Opaque ? "opaque" : "transparent", b));
    }

    // The batch's run of its mesh's indices (all of them unless it names one), counted.
    void DrawElements(const Batch& b, const GpuMesh& g) {
        // The run is cut to what the GPU mesh holds: with 300 indices, a first of 240 and a count
        // of 90 draw 60. A negative count means everything from first on.
        const GLsizei first = std::clamp<GLsizei>(b.firstIndex, 0, g.indexCount);
        const GLsizei count =
            b.indexCount < 0 ? g.indexCount - first : std::min<GLsizei>(b.indexCount, g.indexCount - first);
        if (count <= 0) return;
        glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                                reinterpret_cast<const void*>(static_cast<uintptr_t>(first) * sizeof(GLuint)),
                                b.instanceCount);
        ++stats->draws;
        // Counts every instance, so 12 triangles drawn 10 times add 120.
        stats->triangles += static_cast<int64_t>(count / 3) * b.instanceCount;
    }

    static std::string ProbeLabel(const char* pass, const Batch& b) {
        // In the order of the first five values of Variant. Asking for the main pass's stage, even
        // for a shadow batch, keeps the number within this table.
        static const char* const stages[] = {"static", "skinned", "crowd", "rigid crowd", "particles"};
        return std::string(pass) + " " + b.material->shader + " " + stages[VariantOf(b, false)] + " " +
               b.material->name + (b.texture ? " " + b.texture->name : std::string());
    }

    // The batch's mesh on the GPU; a crowd's also says where its run of the palette starts.
    GpuMesh& UploadFor(const Batch& b, const Program& p) {
        if (!b.crowd) return Upload(*b.mesh);
        // Written to the program in use, so `p` must be bound by now. The vertices of a crowd
        // count their bones from this base.
        if (p.boneBase >= 0) glUniform1i(p.boneBase, b.skinOffset);
        // A crowd may hold far more bones than one skeleton, so the limit here is that of the
        // 16-bit number in the vertex.
        return Upload(*b.mesh, MAX_CROWD_BONES);
    }

    // Writes the frame's matrices into a float texture, row by row, and leaves it bound to its
    // unit for all passes. It must run before the shadow pass, which reads it as well.
    void UploadCrowdPalette(const std::vector<glm::mat4>& palette) {
        if (palette.empty()) return;
        constexpr int perRow = PALETTE_WIDTH / 4;
        const int count = static_cast<int>(palette.size());
        // Rounds up to whole rows: at 256 matrices a row, 600 need 3.
        const int rows = (count + perRow - 1) / perRow;
        glActiveTexture(GL_TEXTURE0 + PALETTE_UNIT);
        if (!paletteTexture) glGenTextures(1, &paletteTexture);
        glBindTexture(GL_TEXTURE_2D, paletteTexture);
        // Only the row count grows, so a smaller palette reuses the texture. The filters are set
        // along with the storage: nearest, since a blend of two texels would mix matrix columns.
        if (rows > paletteRows) {
            paletteRows = std::max(rows, paletteRows * 3 / 2);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, PALETTE_WIDTH, paletteRows, 0, GL_RGBA, GL_FLOAT, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // Two uploads, as a rectangle cannot end in the middle of a row: 600 matrices go up as 2
        // full rows and then 88 matrices, 352 texels, in row 2.
        const int full = count / perRow, rest = count % perRow;
        if (full) glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, PALETTE_WIDTH, full, GL_RGBA, GL_FLOAT, palette.data());
        if (rest)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, full, rest * 4, 1, GL_RGBA, GL_FLOAT,
                            palette.data() + static_cast<size_t>(full) * perRow);
        // The other texture uploads expect unit 0 to be active.
        glActiveTexture(GL_TEXTURE0);
        ++stats->boneUploads;
    }

    // The size of the shader's whole Bones block. A bound range must cover all of it, even for a
    // character with fewer bones.
    static constexpr size_t BONE_BLOCK_BYTES = SkinnedMeshRenderer::MAX_BONES * sizeof(glm::mat4);

    // Puts all skins of the frame into the uniform buffer at once. It does nothing when the
    // offsets do not suit the GPU; UploadBones then sends each batch's own.
    void UploadPalette(const std::vector<glm::mat4>& skins) {
        if (!bonePalette || skins.empty()) return;
        // Room past the last run, so that every bound range holds a whole block.
        const size_t bytes = skins.size() * sizeof(glm::mat4) + BONE_BLOCK_BYTES;
        glBindBuffer(GL_UNIFORM_BUFFER, bonesUbo);
        if (bytes > bonesCapacity) {
            bonesCapacity = std::max(bytes, bonesCapacity * 3 / 2);
            glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(bonesCapacity), nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(skins.size() * sizeof(glm::mat4)), skins.data());
        ++stats->boneUploads;
    }

    // Makes a batch's matrices the current Bones block, either by pointing at its run of the
    // shared buffer or by copying them to the buffer's start.
    void UploadBones(const Batch& b) {
        if (bonePalette) {
            // GL accepts the offset only as a multiple of its alignment. The constructor checked
            // that for runs starting at multiples of SKIN_ALIGN matrices, so skinOffset has to
            // keep to them.
            glBindBufferRange(GL_UNIFORM_BUFFER, BONES_BINDING, bonesUbo,
                              static_cast<GLintptr>(b.skinOffset * sizeof(glm::mat4)),
                              static_cast<GLsizeiptr>(BONE_BLOCK_BYTES));
            return;
        }
        ++stats->boneUploads;
        glBindBuffer(GL_UNIFORM_BUFFER, bonesUbo);
        // Each draw overwrites the same place, so the upload has to come right before its draw.
        glBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(b.boneCount * sizeof(glm::mat4)), b.skin);
        glBindBufferBase(GL_UNIFORM_BUFFER, BONES_BINDING, bonesUbo);
    }

    // Renders the casters' depth from the sun into the shadow map. It changes the framebuffer,
    // viewport, culling and depth state, which Render and SetRenderState set again afterwards.
    void DrawShadows(const RenderBatcher& batches) {
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glViewport(0, 0, settings.shadowMapSize, settings.shadowMapSize);
        // Clearing obeys the depth mask, and the sky or a transparent batch of the last frame may
        // have turned it off.
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE); // thin props and the street's edges shadow from both sides
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Positive values push the stored depth away from the sun, so that a lit surface does not
        // shadow itself through rounding.
        glPolygonOffset(1.5f, 3.0f);
        for (const Batch& b : batches.ShadowCasters()) {
            Program& p = GetProgram("Lit", VariantOf(b, true));
            // Binds by hand instead of through Use, which would fill in the camera's matrix and
            // the rest of the frame's uniforms.
            if (bound != &p) {
                glUseProgram(p.id);
                bound = &p;
            }
            glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, &params->lightViewProj[0][0]);
            p.frameSet = -1; // its view is the light's, not the camera's
            GpuMesh& g = UploadFor(b, p);
            if (g.indexCount == 0) continue;
            glBindVertexArray(g.vao);
            if (b.skin) UploadBones(b);
            PointInstances(static_cast<size_t>(b.firstInstance), false);
            if (probe) probe->Begin();
            DrawElements(b, g);
            if (probe) probe->End(ProbeLabel("shadow", b));
            // Comes on top of the count in DrawElements, so `draws` includes the shadow draws.
            ++stats->shadowDraws;
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    // Covers the background with one large triangle. It sets all the state it depends on, since it
    // runs between batches with settings of their own.
    void DrawSky() {
        if (!sky) sky = Link("Sky.vert", "Sky.frag", "");
        glUseProgram(sky->id);
        // Keeps the cache true, so the next batch's Use sees that its program is not the bound
        // one.
        bound = sky.get();
        const glm::vec4 horizon = params->background;
        // A deeper, slightly more saturated blue overhead.
        const glm::vec4 zenith = glm::vec4(glm::vec3(horizon) * glm::vec3(0.72f, 0.82f, 0.95f), 1.0f);
        glUniform4fv(glGetUniformLocation(sky->id, "uHorizon"), 1, &horizon[0]);
        glUniform4fv(glGetUniformLocation(sky->id, "uZenith"), 1, &zenith[0]);
        // Drawn after the opaque pass at the far plane: only where nothing else is, so a
        // software renderer does not shade the whole screen twice.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // The sky tests depth but must not write it, or transparent shapes drawn later would be
        // measured against it.
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDisable(GL_POLYGON_OFFSET_FILL);
        // Three vertices with no buffers behind them; a core profile still wants a vertex array
        // bound for the draw.
        glBindVertexArray(emptyVao);
        if (probe) probe->Begin();
        glDrawArrays(GL_TRIANGLES, 0, 3);
        if (probe) probe->End("sky");
        ++stats->draws;
        ++stats->triangles;
    }

    // Replaces a per-frame buffer's contents, starting from fresh storage in both cases.
    // `capacity` is in bytes and belongs to the buffer passed with it.
    void UploadStream(GLuint vbo, size_t& capacity, const void* data, size_t bytes) {
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        if (bytes > capacity) {
            capacity = std::max(bytes, capacity * 3 / 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
        } else {
            // Orphan last frame's data so the driver need not wait for it.
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
        }
        if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
    }

    // Frees meshes and textures whose last use lies more than EVICT_AFTER_FRAMES back. One that is
    // needed again gets a new entry and a full upload, so its CPU data must still be there or be
    // rebuilt.
    void Evict() {
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (frame - it->second.lastUsed > EVICT_AFTER_FRAMES) {
                glDeleteVertexArrays(1, &it->second.vao);
                glDeleteBuffers(1, &it->second.vbo);
                glDeleteBuffers(1, &it->second.ibo);
                // erase gives the next entry, so the loop must not step again in this case.
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = textures.begin(); it != textures.end();) {
            if (frame - it->second.lastUsed > EVICT_AFTER_FRAMES) {
                glDeleteTextures(1, &it->second.id);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Direct mode draws into the window's own buffers and needs no image; the shadow map is needed
    // in both modes.
    void CreateTargets() {
        if (!settings.direct) CreateImage();
        CreateShadowMap();
    }

    void CreateImage() {
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        // Cut to what the driver offers, so `samples` can end up below the setting; Describe
        // reports this value.
        samples = std::clamp(samples, 0, static_cast<int>(maxSamples));
        // The second attempt runs with no multisampling. If that fails too, or none was asked for
        // in the first place, there is nothing left to fall back to and it throws.
        for (int attempt = 0; attempt < 2; ++attempt) {
            glGenFramebuffers(1, &msaaFbo);
            glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo);
            glGenRenderbuffers(1, &msaaColor);
            glBindRenderbuffer(GL_RENDERBUFFER, msaaColor);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor);
            glGenRenderbuffers(1, &msaaDepth);
            glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) break;
            // No multisampling here: draw single-sampled instead.
            glDeleteFramebuffers(1, &msaaFbo);
            glDeleteRenderbuffers(1, &msaaColor);
            glDeleteRenderbuffers(1, &msaaDepth);
            if (attempt == 1 || samples == 0) throw InvalidOperationError("the renderer's image cannot be created");
            samples = 0;
        }
        // A single-sampled image of the same size: the window blit scales and pixels are read
        // back, and neither can be done from a multisampled buffer.
        glGenFramebuffers(1, &resolveFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
        glGenTextures(1, &resolveColor);
        glBindTexture(GL_TEXTURE_2D, resolveColor);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveColor, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            throw InvalidOperationError("the renderer's resolved image cannot be created");
    }

    void CreateShadowMap() {
        glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glGenTextures(1, &shadowDepth);
        glBindTexture(GL_TEXTURE_2D, shadowDepth);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, settings.shadowMapSize, settings.shadowMapSize, 0,
                     GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Makes the sampler return the outcome of a depth comparison instead of the depth. With
        // the linear filter, hardware commonly blends the outcomes of neighbouring texels, which
        // softens the edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowDepth, 0);
        // The map has no colour attachment, so drawing and reading of colour are switched off for
        // this framebuffer.
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            throw InvalidOperationError("the shadow map cannot be created");
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
};

// Checks the context first, then creates the targets and shared buffers and sets the state that
// stays for the device's lifetime. It throws if the context is missing or too old, or a target
// cannot be made.
GlDevice::GlDevice(int width, int height, const RenderSettings& settings)
    : impl(std::make_unique<Impl>(width, height, settings)) {
#ifdef __EMSCRIPTEN__
    // The browser's canvas gives WebGL2 or nothing: the window would not have opened without it.
    impl->gles = true;
    // Written like epoxy's numbers, ten times the major version plus the minor, so that the test
    // below serves both builds: 30 is 3.0.
    const int version = 30;
#else
    if (epoxy_gl_version() == 0) throw InvalidOperationError("the renderer needs a current GL context");
    impl->gles = !epoxy_is_desktop_gl();
    const int version = epoxy_gl_version();
#endif
    if ((impl->gles && version < 30) || (!impl->gles && version < 33))
        throw InvalidOperationError("the renderer needs OpenGL 3.3 or OpenGL ES 3.0 (this context has " +
                                    std::to_string(version / 10) + "." + std::to_string(version % 10) + ")");
    impl->CreateTargets();
    impl->probe = FragmentProbe::FromEnvironment();
    glGenBuffers(1, &impl->instanceVbo);
    glGenBuffers(1, &impl->particleVbo);
    glGenBuffers(1, &impl->bonesUbo);
    glBindBuffer(GL_UNIFORM_BUFFER, impl->bonesUbo);
    // Room for one whole block from the start, which is all the upload per draw needs;
    // UploadPalette enlarges it when a frame has more.
    impl->bonesCapacity = Impl::BONE_BLOCK_BYTES;
    glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(impl->bonesCapacity), nullptr, GL_DYNAMIC_DRAW);
    GLint alignment = 0;
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
    const GLint paletteAlign = RenderBatcher::SKIN_ALIGN * static_cast<GLint>(sizeof(glm::mat4));
    // Runs can be bound in place only if their spacing is a multiple of the GPU's offset
    // alignment. A spacing of 256 bytes would suit an alignment of 64 or 256, but not 512.
    impl->bonePalette = alignment > 0 && paletteAlign % alignment == 0;
    glGenVertexArrays(1, &impl->emptyVao);
    // Front faces wind clockwise in the game's left-handed world.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glDepthFunc(GL_LEQUAL);
}

// Needs the context still current. Names that were not created are 0, which the GL delete calls
// ignore, so direct mode needs no case of its own.
GlDevice::~GlDevice() {
    Impl& d = *impl;
    // The totals are printed before the probe is reset, and it is reset here so that its queries
    // are deleted together with the other GL objects.
    if (d.probe) d.probe->Print(d.viewW * d.viewH);
    d.probe.reset();
    for (auto& [id, m] : d.meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [id, t] : d.textures)
        glDeleteTextures(1, &t.id);
    for (auto& variants : d.programs)
        for (auto& p : variants)
            if (p) glDeleteProgram(p->id);
    if (d.sky) glDeleteProgram(d.sky->id);
    GLuint buffers[] = {d.instanceVbo, d.particleVbo, d.bonesUbo};
    glDeleteBuffers(3, buffers);
    glDeleteVertexArrays(1, &d.emptyVao);
    GLuint fbos[] = {d.msaaFbo, d.resolveFbo, d.shadowFbo};
    glDeleteFramebuffers(3, fbos);
    GLuint rbs[] = {d.msaaColor, d.msaaDepth};
    glDeleteRenderbuffers(2, rbs);
    GLuint texs[] = {d.resolveColor, d.shadowDepth, d.paletteTexture};
    glDeleteTextures(3, texs);
}

// Draws one planned frame. `frame`, `batches` and `stats` are used only during the call; `stats`
// is overwritten, not added to.
void GlDevice::Render(const FrameParams& frame, const RenderBatcher& batches, RenderStats& stats) {
    Impl& d = *impl;
    d.params = &frame;
    d.stats = &stats;
    // This number dates every cache entry used below and tells Use whether a program's uniforms
    // are current.
    d.frame = frame.frame;
    stats = RenderStats{};
    stats.batches = static_cast<int>(batches.Opaque().size() + batches.Transparent().size());

    // All streams go up before the first draw, since batches refer to them by offset and both the
    // shadow pass and the main passes read them.
    const auto& instances = batches.Instances();
    d.UploadStream(d.instanceVbo, d.instanceCapacity, instances.data(), instances.size() * sizeof(InstanceData));
    const auto& particles = batches.Particles();
    d.UploadStream(d.particleVbo, d.particleCapacity, particles.data(), particles.size() * sizeof(ParticleInstance));
    d.UploadPalette(batches.Skins());
    d.UploadCrowdPalette(batches.CrowdPalette());

    // 1. The sun's depth for the shadows (a silhouette of the last frame left the test turned).
    glDepthFunc(GL_LEQUAL);
    if (frame.shadows && !batches.ShadowCasters().empty()) d.DrawShadows(batches);
    // A software renderer starts rasterising the shadow map on its own threads while it goes on
    // with the vertices of the frame.
    if (d.settings.flushEvery) glFlush();
    // Bound only now, after the shadow pass, so the map is not sampled while it is being written.
    glActiveTexture(GL_TEXTURE0 + SHADOW_UNIT);
    glBindTexture(GL_TEXTURE_2D, d.shadowDepth);
    glActiveTexture(GL_TEXTURE0);

    // 2. The opaque pass, the sky behind it, then the transparent pass back to front.
    glBindFramebuffer(GL_FRAMEBUFFER, d.settings.direct ? 0 : d.msaaFbo);
    glDisable(GL_SCISSOR_TEST);
    // The depth clear below would be skipped with the mask off.
    glDepthMask(GL_TRUE);
    const bool letterboxed = d.viewW != d.targetW || d.viewH != d.targetH;
    // When the picture does not fill the window, the whole window is cleared to black first, then
    // the view alone to the background. A clear ignores the viewport, so the scissor has to limit
    // the second one.
    if (letterboxed) {
        glViewport(0, 0, d.targetW, d.targetH);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(d.viewX, d.viewY, d.viewW, d.viewH);
    }
    glViewport(d.viewX, d.viewY, d.viewW, d.viewH);
    glClearColor(frame.background.r, frame.background.g, frame.background.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    const int flushEvery = d.settings.flushEvery;
    for (size_t i = 0; i < batches.Opaque().size(); ++i) {
        d.DrawBatch(batches.Opaque()[i], false);
        // Counts from one: with 8, a flush follows batches 8, 16 and so on. Zero turns it off, and
        // the test before it avoids dividing by zero.
        if (flushEvery && (i + 1) % static_cast<size_t>(flushEvery) == 0) glFlush();
    }
    d.DrawSky();
    for (const Batch& b : batches.Transparent())
        d.DrawBatch(b, false);

    // 3. The canvas over everything, in screen pixels.
    for (const Batch& b : batches.Overlay())
        d.DrawBatch(b, true);
    // The last overlay batch may have left its clip rectangle on, and the blit below obeys it.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);

    // 4. Resolve the samples into the image the window and the screenshots read.
    if (!d.settings.direct) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, d.msaaFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.resolveFbo);
        // Resolving multisamples needs equal source and target rectangles, so the scaling to the
        // window waits until Present.
        glBlitFramebuffer(0, 0, d.width, d.height, 0, 0, d.width, d.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);

    if (d.probe) d.probe->EndFrame();
    // The caches are swept only once every EVICT_AFTER_FRAMES frames, so an unused entry can live
    // for nearly twice that long.
    if (frame.frame % EVICT_AFTER_FRAMES == 0) d.Evict();
}

// Fits the picture into the window at its own proportions, centred. A 1280 by 720 picture in a
// 1000 by 1000 window is scaled by 0.78, giving a view of 1000 by 562 at y 219. Offscreen
// rendering and an empty window leave the view as it was.
void GlDevice::SetWindowSize(int drawableWidth, int drawableHeight) {
    Impl& d = *impl;
    if (!d.settings.direct || drawableWidth <= 0 || drawableHeight <= 0) return;
    const float scale =
        std::min(static_cast<float>(drawableWidth) / d.width, static_cast<float>(drawableHeight) / d.height);
    d.targetW = drawableWidth;
    d.targetH = drawableHeight;
    // At least one pixel, as the view must not vanish in a very narrow window.
    d.viewW = std::max(1, static_cast<int>(d.width * scale));
    d.viewH = std::max(1, static_cast<int>(d.height * scale));
    d.viewX = (drawableWidth - d.viewW) / 2;
    d.viewY = (drawableHeight - d.viewH) / 2;
}

// Stretches the resolved image into the window's back buffer, centred between black bars. It shows
// what the last Render left, so it can be repeated without drawing again; swapping the buffers is
// not done here.
void GlDevice::Present(int drawableWidth, int drawableHeight) {
    Impl& d = *impl;
    // Drawn straight into the window: the picture is already there.
    if (d.settings.direct) return;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The clear and the blit would both be cut by a scissor left on.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, drawableWidth, drawableHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const float scale =
        std::min(static_cast<float>(drawableWidth) / d.width, static_cast<float>(drawableHeight) / d.height);
    const int w = static_cast<int>(d.width * scale), h = static_cast<int>(d.height * scale);
    const int x = (drawableWidth - w) / 2, y = (drawableHeight - h) / 2;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.resolveFbo);
    // The linear filter smooths the scaling: a 1280 by 720 picture fills a 1920 by 1080 window at
    // 1.5.
    glBlitFramebuffer(0, 0, d.width, d.height, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Copies the last picture out as tightly packed RGB, top row first, resizing `rgb` to fit. It
// waits for the GPU to finish the frame.
void GlDevice::ReadPixels(std::vector<uint8_t>& rgb) const {
    const Impl& d = *impl;
    // In direct mode the window holds the scaled view, so it has the picture's pixels only when
    // the two sizes agree.
    if (d.settings.direct && (d.viewW != d.width || d.viewH != d.height))
        throw InvalidOperationError("the picture drawn into a scaled window cannot be read back");
    // Read as four channels, a format GL promises for such a buffer, into a member that is reused
    // between calls.
    d.readback.resize(static_cast<size_t>(d.width) * d.height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.settings.direct ? 0 : d.resolveFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(d.viewX, d.viewY, d.width, d.height, GL_RGBA, GL_UNSIGNED_BYTE, d.readback.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // GL's rows run from the bottom; an image file's from the top. Alpha is dropped.
    rgb.resize(static_cast<size_t>(d.width) * d.height * 3);
    for (int y = 0; y < d.height; ++y) {
        // Row 0 of the output is the last row of GL's: with a height of 720, y 0 reads row 719.
        const uint8_t* src = &d.readback[static_cast<size_t>(d.height - 1 - y) * d.width * 4];
        uint8_t* dst = &rgb[static_cast<size_t>(y) * d.width * 3];
        for (int x = 0; x < d.width; ++x) {
            dst[x * 3 + 0] = src[x * 4 + 0];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
        }
    }
}

// Blocks until the GPU has carried out everything issued so far, which makes timings around it
// count the real work.
void GlDevice::WaitIdle() const {
    glFinish();
}

// One line on the context and the settings in force, where a setting that is off is mostly left
// unsaid. The driver's strings may be null, and then read as "?".
std::string GlDevice::Describe() const {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const RenderSettings& s = impl->settings;
    return std::string(version ? version : "?") + " on " + (renderer ? renderer : "?") + ", " +
           std::to_string(impl->samples) + "x multisampling, " + std::to_string(s.shadowMapSize) + " shadow map" +
           (s.oneTapShadows ? " (one tap)" : "") + (s.blobShadows ? ", discs under the characters" : "") +
           (s.vertexLight ? ", light per vertex" : "") + (s.blendMips ? "" : ", one mip level") +
           (s.flushEvery ? ", handed over in parts" : "") + (s.direct ? ", straight into the window" : "");
}

int GlDevice::ShadowMapSize() const {
    return impl->settings.shadowMapSize;
}

const RenderSettings& GlDevice::Settings() const {
    return impl->settings;
}

// Static, so it can be asked before a device exists, but it needs a current context; an empty text
// means the driver gave no name.
std::string GlDevice::RendererName() {
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return renderer ? renderer : "";
}
