/*
 * Builds the tile grid in one pass at start. A throwaway copy of the template is measured first,
 * because the row and column steps come from its rendered bounds at the field's scale. Each real
 * tile is then placed with the measured rotation, parented to the field and handed its colours and
 * timings through SetHexagon.
 */
#include "world/props/HexagonField.h"

#include "platform/render/Renderer.h"
#include "platform/resources/Template.h"
#include "platform/scene/Scene.h"
#include "world/props/HexagonController.h"

namespace {
Bounds WorldBoundsOf(GameObject* object, const char* what) {
    Renderer* renderer = object ? object->GetComponent<Renderer>() : nullptr;
    if (!renderer) throw NullReferenceError(std::string("the hexagon tile has no renderer on ") + what);
    return renderer->GetWorldBounds();
}
} // namespace

void HexagonField::VisitFields(FieldVisitor& v) {
    v("hexagonPrefab", hexagonPrefab);
    v("fieldSize", fieldSize);
    v("hexagonSize", hexagonSize);
    v("hexagonHeight", hexagonHeight);
    v("hexagonPadding", hexagonPadding);
    v("baseColor", baseColor);
    v("outlineColor", outlineColor);
    v("touchedColor", touchedColor);
    v("hexagonDecayTime", hexagonDecayTime);
    v("isRegenerating", isRegenerating);
    v("regenTime", regenTime);
}

// Works on a live copy, since world bounds depend on scale and rotation. Start calls this before
// looking at fieldSize, so a missing template, renderer or inner child throws even for an empty
// field.
HexagonField::TileMeasure HexagonField::MeasureTile() const {
    if (!hexagonPrefab) throw NullReferenceError("the hexagon field has no tile template");
    Scene& scene = GetScene();
    // A copy without a parent keeps the template's own rotation.
    GameObject& probe = scene.Instantiate(*hexagonPrefab);
    TileMeasure m;
    try {
        Transform& t = probe.GetTransform();
        t.SetPosition(MEASURE_POSITION);
        t.SetLocalScale({hexagonSize, hexagonHeight, hexagonSize});
        m.rotation = t.GetRotation();
        m.outer = WorldBoundsOf(&probe, "itself");
        Transform* inner = t.Find(INNER_SIZE_NAME);
        m.inner = WorldBoundsOf(inner ? &inner->GetGameObject() : nullptr, "its child \"InnerSize\"");
    } catch (...) {
        // Removes the copy on failure too, so that no stray tile stays behind at the measuring
        // position.
        scene.Destroy(probe);
        throw;
    }
    scene.Destroy(probe);
    return m;
}

void HexagonField::Start() {
    // 1. Measure one tile at the field's scale.
    const TileMeasure tile = MeasureTile();
    const glm::vec3 outerSize = tile.outer.extents * 2.0f;
    const glm::vec3 innerSize = tile.inner.extents * 2.0f;

    // 2. An empty field builds nothing.
    if (fieldSize <= 0) return;

    // 3. Column and row steps.
    const float columnPitch = outerSize.x + hexagonPadding;
    const float rowPitch = innerSize.z + hexagonPadding;
    // The index that falls on the origin: with fieldSize 4 it is 1.5, so the columns stand at
    // -1.5, -0.5, 0.5 and 1.5 pitches.
    const float centre = (fieldSize - 1) * 0.5f;

    // 4 and 5. The tiles, row by row, centred on the world origin (not on the field's position).
    const glm::vec3 scale{hexagonSize, hexagonHeight, hexagonSize};
    // The first SetHexagon fills this pair and later tiles find matching colours and reuse it. The
    // tiles hold shared pointers, so the materials outlive this local.
    HexagonController::RestingMaterials resting; // one pair for every tile at rest
    for (int r = 0; r < fieldSize; ++r) {
        for (int c = 0; c < fieldSize; ++c) {
            glm::vec3 position{columnPitch * (c - centre), -outerSize.y * 0.5f, rowPitch * (r - centre)};
            if (r % 2 == 1) position.x += outerSize.x * 0.5f;
            GameObject& hexagon = GetScene().Instantiate(*hexagonPrefab, position, tile.rotation, &GetTransform());
            Ref<HexagonController> controller(hexagon.GetComponent<HexagonController>());
            // Must come after the tile is placed, because SetHexagon records its current world y
            // as the height to rise back to.
            controller->SetHexagon(baseColor, outlineColor, touchedColor, hexagonDecayTime, isRegenerating, regenTime,
                                   scale, &resting);
        }
    }
}
