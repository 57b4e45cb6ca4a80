/*
 * Builds the default materials and two small meshes on demand. Each accessor holds its object in a
 * function-local static, so it is made on the first call and later calls return a reference to the
 * same one. The materials start from Make, which sets the blending rules, while the meshes are
 * filled in place.
 */
#include "platform/render/BuiltinMaterials.h"

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Primitives.h"
#include <cmath>

namespace {
// The cheap shadow: as dark as the sun's shadow on the street at its centre, gone at the rim.
constexpr float BLOB_ALPHA = 0.45f;
constexpr int BLOB_SEGMENTS = 16;
// The ring where the full darkness starts to fade.
constexpr float BLOB_CORE = 0.45f;

// An opaque material keeps Material's own defaults for queue, depth writing and sidedness; another
// blend mode moves it to queue 3000, stops it writing depth and shows both faces.
Material Make(const char* name, const char* shader, BlendMode blend) {
    Material m;
    m.name = name;
    m.shader = shader;
    m.blend = blend;
    if (blend != BlendMode::Opaque) {
        m.renderQueue = 3000;
        m.depthWrite = false;
        m.doubleSided = true;
    }
    return m;
}
} // namespace

const Material& BuiltinMaterials::Lit() {
    static const Material m = Make("Default-Lit", "Lit", BlendMode::Opaque);
    return m;
}

const Material& BuiltinMaterials::Sprite() {
    static const Material m = Make("Default-Sprite", "Sprite", BlendMode::Transparent);
    return m;
}

const Material& BuiltinMaterials::Text() {
    static const Material m = Make("Default-Text", "Text", BlendMode::Transparent);
    return m;
}

const Material& BuiltinMaterials::Particle() {
    static const Material m = Make("Default-Particle", "Particle", BlendMode::Transparent);
    return m;
}

const Mesh& BuiltinMaterials::UnitQuad() {
    static const Mesh quad = [] {
        Mesh m;
        m.name = "UnitQuad";
        Primitives::Quad(m, glm::vec2(1.0f));
        return m;
    }();
    return quad;
}

const Material& BuiltinMaterials::BlobShadow() {
    static const Material m = [] {
        Material b = Make("Blob-Shadow", "Ground", BlendMode::Transparent);
        b.color = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
        b.depthOffset = true;
        return b;
    }();
    return m;
}

const Mesh& BuiltinMaterials::BlobDisc() {
    static const Mesh disc = [] {
        Mesh m;
        m.name = "BlobDisc";
        // The centre, a ring at the core's edge, the rim.
        m.positions.push_back(glm::vec3(0.0f));
        // Alpha falls in two stages: 0.45 here, 0.45 * 0.8 = 0.36 on the inner ring and 0 at the
        // rim.
        m.colors.push_back(glm::vec4(1, 1, 1, BLOB_ALPHA));
        for (float r : {BLOB_CORE, 1.0f})
            for (int i = 0; i < BLOB_SEGMENTS; ++i) {
                // The angle runs from +z toward +x: i = 4 of 16 is a quarter turn, which puts the
                // vertex at x = r, z = 0.
                const float a = 6.2831853f * static_cast<float>(i) / BLOB_SEGMENTS;
                m.positions.push_back(glm::vec3(std::sin(a) * r, 0.0f, std::cos(a) * r));
                m.colors.push_back(glm::vec4(1, 1, 1, r < 1.0f ? BLOB_ALPHA * 0.8f : 0.0f));
            }
        // Sized from `positions`, so this must follow the loops that add its 1 + 16 + 16 = 33
        // vertices.
        m.normals.assign(m.positions.size(), glm::vec3(0, 1, 0));
        m.uvs.assign(m.positions.size(), glm::vec2(0.5f));
        for (uint32_t i = 0; i < BLOB_SEGMENTS; ++i) {
            // The wrap closes the disc: for i = 15, j is 0, and the three triangles are (0, 16,
            // 1), (16, 32, 17) and (16, 17, 1). All keep the same winding, counterclockwise seen
            // from +y.
            const uint32_t j = (i + 1) % BLOB_SEGMENTS;
            const uint32_t inner = 1, outer = 1 + BLOB_SEGMENTS;
            m.indices.insert(m.indices.end(), {0, inner + i, inner + j});
            m.indices.insert(m.indices.end(), {inner + i, outer + i, outer + j});
            m.indices.insert(m.indices.end(), {inner + i, outer + j, inner + j});
        }
        m.RecalculateBounds();
        return m;
    }();
    return disc;
}
