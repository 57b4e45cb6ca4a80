/*
 * Turns mesh files or text into a Mesh along two paths, one for JSON and one for OBJ. Load reads
 * the whole file into memory, picks the parser by extension and hands it a fresh mesh. The parsers
 * empty their target, keep the vertex lists parallel to the positions, then work out missing
 * normals and the bounds and raise the version so that the renderer uploads the result. A JSON
 * primitive goes to Primitives instead, whose builders do that closing work themselves. The
 * `where` text is passed down through the helpers to name the source in an error.
 */
#include "platform/render/MeshLoader.h"

#include "platform/core/GameError.h"
#include "platform/render/Mesh.h"
#include "platform/render/Primitives.h"
#include "platform/resources/JsonNumber.h"
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {
using nlohmann::json;

// Segments, rings and subdivisions of a primitive: enough for any round shape, and few enough
// that a typo cannot ask for gigabytes of vertices.
constexpr int MAX_PRIMITIVE_STEPS = 512;

float Number(const json& j, const std::string& where) {
    return JsonNumber::Float(j, where);
}

// The length must match exactly: a position of two or four numbers throws instead of being padded
// or cut.
template <int N> glm::vec<N, float> Vector(const json& j, const std::string& where) {
    if (!j.is_array() || j.size() != N) throw InvalidDataError(where + ": expected " + std::to_string(N) + " numbers");
    glm::vec<N, float> v;
    for (int i = 0; i < N; ++i)
        v[i] = Number(j[i], where);
    return v;
}

// [[x, y, z], …] or a flat [x, y, z, …].
template <int N> void ReadVectors(const json& j, const std::string& where, std::vector<glm::vec<N, float>>& out) {
    if (!j.is_array()) throw InvalidDataError(where + ": expected an array");
    // An empty array leaves the list empty, which FromJson treats like a missing one for normals,
    // uvs and colors.
    out.clear();
    // The first element decides the form of the whole array, so the two cannot be mixed: a bare
    // number after a nested entry fails in Vector.
    if (!j.empty() && j[0].is_array()) {
        for (const json& e : j)
            out.push_back(Vector<N>(e, where));
        return;
    }
    // Seven numbers for vectors of three leave a remainder of 1 and are refused, since the loop
    // below takes N at a time and would read past the end.
    if (j.size() % N) throw InvalidDataError(where + ": the number count is not a multiple of " + std::to_string(N));
    for (size_t i = 0; i < j.size(); i += N) {
        glm::vec<N, float> v;
        for (int k = 0; k < N; ++k)
            v[k] = Number(j[i + k], where);
        out.push_back(v);
    }
}

// A wrong kind, size or count throws before a builder runs, so `out` then keeps its old content.
void BuildPrimitive(const json& j, const std::string& where, Mesh& out) {
    const std::string kind = j.at("primitive").get<std::string>();
    // The key is looked up first because operator[] on a const json must not be given a missing
    // key.
    auto num = [&](const char* key, float fallback) {
        return j.contains(key) ? Number(j[key], where + " " + key) : fallback;
    };
    // The range starts at 1 for all counts; Primitives raises those too low for a shape, so a
    // sphere of 1 segment gets 3.
    auto count = [&](const char* key, int fallback) {
        return j.contains(key) ? JsonNumber::Int(j[key], where + " " + key, 1, MAX_PRIMITIVE_STEPS) : fallback;
    };
    if (kind == "Cube")
        Primitives::Cube(out, j.contains("size") ? Vector<3>(j["size"], where + " size") : glm::vec3(1.0f));
    else if (kind == "Sphere")
        Primitives::Sphere(out, num("radius", 0.5f), count("segments", 24), count("rings", 16));
    else if (kind == "Capsule")
        Primitives::Capsule(out, num("radius", 0.5f), num("height", 2.0f), count("segments", 24), count("rings", 8));
    else if (kind == "Cylinder")
        Primitives::Cylinder(out, num("radius", 0.5f), num("height", 2.0f), count("segments", 24));
    else if (kind == "Plane")
        Primitives::Plane(out, j.contains("size") ? Vector<2>(j["size"], where + " size") : glm::vec2(10.0f),
                          count("subdivisions", 1));
    else if (kind == "Quad")
        Primitives::Quad(out, j.contains("size") ? Vector<2>(j["size"], where + " size") : glm::vec2(1.0f));
    else
        throw InvalidDataError(where + ": unknown primitive \"" + kind + "\"");
}
} // namespace

// When both forms are present, "primitive" wins and the lists are ignored. The explicit form
// empties `out` before checking the lists, so a throw can leave it half filled.
void MeshLoader::FromJson(const json& j, const std::string& where, Mesh& out) {
    if (!j.is_object()) throw InvalidDataError(where + ": a mesh is a JSON object");
    try {
        if (j.contains("primitive")) {
            BuildPrimitive(j, where, out);
        } else {
            out.Clear();
            if (!j.contains("positions") || !j.contains("indices"))
                throw InvalidDataError(where + ": a mesh needs \"positions\" and \"indices\" (or a \"primitive\")");
            ReadVectors<3>(j["positions"], where + " positions", out.positions);
            out.indices.clear();
            for (const json& i : j["indices"]) {
                // Parsed text gives unsigned numbers, but a json value built in code from an int
                // is signed; both pass when not negative, while 1.0 is a float and does not.
                if (!i.is_number_unsigned() && !(i.is_number_integer() && i.get<long long>() >= 0))
                    throw InvalidDataError(where + " indices: expected whole numbers from 0");
                const uint64_t v = i.get<uint64_t>();
                // Compared at 64 bits, before the cast below could wrap a huge value into range.
                // With 4 positions, 3 is the highest index that passes.
                if (v >= out.positions.size())
                    throw InvalidDataError(where + " indices: " + std::to_string(v) + " is past the last vertex");
                out.indices.push_back(static_cast<uint32_t>(v));
            }
            if (out.indices.size() % 3) throw InvalidDataError(where + " indices: not a whole number of triangles");
            if (j.contains("normals")) ReadVectors<3>(j["normals"], where + " normals", out.normals);
            if (j.contains("uvs")) ReadVectors<2>(j["uvs"], where + " uvs", out.uvs);
            if (j.contains("colors")) ReadVectors<4>(j["colors"], where + " colors", out.colors);
            // One index addresses all the lists, so a filled one must be as long as the positions;
            // an empty one means the attribute is absent.
            const size_t n = out.positions.size();
            if ((!out.normals.empty() && out.normals.size() != n) || (!out.uvs.empty() && out.uvs.size() != n) ||
                (!out.colors.empty() && out.colors.size() != n))
                throw InvalidDataError(where + ": normals, uvs and colors need one entry per position");
            if (out.normals.empty()) out.RecalculateNormals();
            out.RecalculateBounds();
            out.MarkChanged();
        }
    } catch (const json::exception& e) {
        // Library errors, such as a "primitive" that is not a string, become the loader's own
        // type. The InvalidDataErrors thrown above are not caught here and pass through.
        throw InvalidDataError(where + ": " + e.what());
    }
}

// Each face corner becomes a vertex of its own, so faces share none, and positions, uvs and
// normals grow together. `v`, `vt` and `vn` hold the file's lists for the faces to refer to.
void MeshLoader::FromObj(const std::string& text, const std::string& where, Mesh& out) {
    std::vector<glm::vec3> v, vn;
    std::vector<glm::vec2> vt;
    out.Clear();
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    bool anyNormal = false;
    // Captures by reference, so the message carries the line being read at the time of the call.
    // It never returns, and the code after a call relies on that.
    auto fail = [&](const std::string& what) {
        throw InvalidDataError(where + ":" + std::to_string(lineNumber) + ": " + what);
    };
    while (std::getline(in, line)) {
        ++lineNumber;
        std::istringstream ls(line);
        std::string tag;
        // Blank lines and comments stop here, and tags without a branch below are ignored. The
        // file is opened as binary, but a trailing carriage return is skipped as white space.
        if (!(ls >> tag) || tag[0] == '#') continue;
        if (tag == "v" || tag == "vn") {
            glm::vec3 p;
            if (!(ls >> p.x >> p.y >> p.z)) fail("expected three numbers");
            p.z = -p.z; // right-handed files into the left-handed world
            (tag == "v" ? v : vn).push_back(p);
        } else if (tag == "vt") {
            glm::vec2 t;
            if (!(ls >> t.x >> t.y)) fail("expected two numbers");
            vt.push_back(t);
        } else if (tag == "f") {
            std::vector<uint32_t> face;
            std::string corner;
            while (ls >> corner) {
                int idx[3] = {0, 0, 0};
                size_t at = 0;
                // Splits position/uv/normal, leaving 0 for a part that is missing: "7//3" gives 7,
                // 0, 3 and a plain "7" gives 7, 0, 0.
                for (int k = 0; k < 3 && at <= corner.size(); ++k) {
                    const size_t slash = corner.find('/', at);
                    const std::string part =
                        corner.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
                    if (!part.empty()) {
                        try {
                            idx[k] = std::stoi(part);
                        } catch (...) {
                            fail("bad face corner \"" + corner + "\"");
                        }
                    }
                    if (slash == std::string::npos) break;
                    at = slash + 1;
                }
                auto resolve = [&](int i, size_t size) -> int {
                    // OBJ counts from 1, and negative numbers count back from the newest entry:
                    // with 8 entries, -1 becomes 8 and returns 7. A missing position is still 0
                    // and fails the check below. `size` is the list's length so far, so a face
                    // cannot name an entry from a later line.
                    if (i < 0) i = static_cast<int>(size) + i + 1;
                    if (i < 1 || static_cast<size_t>(i) > size)
                        fail("face corner \"" + corner + "\" points past the list");
                    return i - 1;
                };
                const int pi = resolve(idx[0], v.size());
                out.positions.push_back(v[pi]);
                // A corner without texture coordinates gets a placeholder, which keeps the lists
                // the same length.
                out.uvs.push_back(idx[1] ? vt[resolve(idx[1], vt.size())] : glm::vec2(0.0f));
                if (idx[2]) {
                    out.normals.push_back(vn[resolve(idx[2], vn.size())]);
                    anyNormal = true;
                } else {
                    out.normals.push_back(glm::vec3(0.0f));
                }
                face.push_back(static_cast<uint32_t>(out.positions.size() - 1));
            }
            // A face of n corners gives n - 2 triangles around its first corner: a quad 0 1 2 3
            // becomes 0 2 1 and 0 3 2.
            if (face.size() < 3) fail("a face needs three corners");
            // Mirrored, a front face's turn on the screen reverses: wind the fan the other way.
            for (size_t k = 1; k + 1 < face.size(); ++k)
                for (uint32_t i : {face[0], face[k + 1], face[k]})
                    out.indices.push_back(i);
        }
    }
    // Positions are added by faces alone, so a file with nothing but v lines ends here too.
    if (out.positions.empty()) throw InvalidDataError(where + ": no faces");
    // When no corner in the file named a normal, the list holds just zero placeholders, which this
    // replaces.
    if (!anyNormal) out.RecalculateNormals();
    out.RecalculateBounds();
    out.MarkChanged();
}

std::shared_ptr<Mesh> MeshLoader::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw FileNotFoundError(file.string() + ": cannot be read");
    std::ostringstream s;
    s << in.rdbuf();
    auto mesh = std::make_shared<Mesh>();
    mesh->name = file.stem().string();
    // Anything but exactly .obj is parsed as JSON.
    if (file.extension() == ".obj") {
        FromObj(s.str(), file.string(), *mesh);
    } else {
        json j;
        try {
            // Parsing happens before FromJson and its catch, so a syntax error needs its own
            // translation.
            j = json::parse(s.str());
        } catch (const json::exception& e) {
            throw InvalidDataError(file.string() + ": " + e.what());
        }
        FromJson(j, file.string(), *mesh);
    }
    return mesh;
}
