#include "platform/render/BuiltinMaterials.h"

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Primitives.h"

namespace {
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
