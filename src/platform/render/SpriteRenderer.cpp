/*
 * Draws a sprite by stretching the shared unit quad. QuadMatrix sizes and shifts the quad by the
 * sprite's size and pivot, and both GetWorldBounds and CollectDraws apply it under the object's
 * world matrix, so the box and the picture agree.
 */
#include "platform/render/SpriteRenderer.h"

#include "platform/render/BuiltinMaterials.h"
#include "platform/render/DrawList.h"
#include "platform/render/Texture.h"
#include "platform/scene/FieldVisitor.h"
#include "platform/scene/Transform.h"
#include <glm/gtc/matrix_transform.hpp>

namespace {
// The quad of a sprite in the object's space: sized by the sprite, the pivot at the origin.
glm::mat4 QuadMatrix(const Sprite& sprite) {
    const glm::vec2 size = sprite.WorldSize();
    // The unit quad is centred on the origin, so a pivot of 0.5 needs no shift. A sprite 2 units
    // wide with pivot x 0 moves right by 1, which puts its left edge on the origin.
    const glm::vec2 offset = (glm::vec2(0.5f) - sprite.pivot) * size;
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(offset, 0.0f));
    return glm::scale(m, glm::vec3(size, 1.0f));
}
} // namespace

Bounds SpriteRenderer::GetWorldBounds() const {
    const glm::mat4& world = GetTransform().LocalToWorld();
    if (!sprite) return Bounds{glm::vec3(world[3]), glm::vec3(0.0f)};
    return Bounds{glm::vec3(0.0f), glm::vec3(0.5f, 0.5f, 0.0f)}.Transformed(world * QuadMatrix(*sprite));
}

void SpriteRenderer::CollectDraws(DrawList& list) {
    if (!sprite || color.a <= 0.0f) return;
    DrawItem item;
    item.mesh = &BuiltinMaterials::UnitQuad();
    item.model = GetTransform().LocalToWorld() * QuadMatrix(*sprite);
    item.texture = sprite->texture.get();
    item.color = color;
    glm::vec4 uv = sprite->UvRect();
    // Mirroring swaps texture coordinates and leaves the quad alone, so its place and winding do
    // not change even with an off-centre pivot.
    if (flipX) std::swap(uv.x, uv.z);
    if (flipY) std::swap(uv.y, uv.w);
    item.uvRect = uv;
    item.castShadows = false;
    item.receiveShadows = receiveShadows;
    item.sortingOrder = sortingOrder;
    // This is the quad's centre, which differs from the object's position when the pivot is
    // off-centre.
    item.sortCenter = glm::vec3(item.model[3]);
    const size_t count = sharedMaterials.empty() ? 1 : sharedMaterials.size();
    for (size_t i = 0; i < count; ++i) {
        item.material = &MaterialAt(i);
        list.Add(item);
    }
}

void SpriteRenderer::VisitFields(FieldVisitor& v) {
    v("sprite", sprite);
    v("color", color);
    v("flipX", flipX);
    v("flipY", flipY);
    v("materials", sharedMaterials);
    v("sortingOrder", sortingOrder);
    v("contactShadow", contactShadow);
}

const Material& SpriteRenderer::DefaultMaterial() const {
    return BuiltinMaterials::Sprite();
}
