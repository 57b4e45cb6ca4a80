#pragma once
// A square patch of hexagonal floor tiles in offset rows, built when the field starts: fieldSize
// rows of fieldSize tiles, every odd row shifted by half a tile, the whole grid centred on the
// world origin with the tiles' tops at y = 0. Each tile's HexagonController gets the field's
// colours and timings, and the resting tiles share one pair of materials. The tile template carries the controller, a
// renderer with the base and outline materials (slots 0 and 1), and a child "InnerSize" whose renderer's depth sets the
// row step. Fields are placed in level templates; no code creates one.
#include "core/MorvikBehaviour.h"
#include "platform/render/Mesh.h"
#include "platform/scene/FieldVisitor.h"
#include <glm/glm.hpp>
#include <memory>

class Template;

class HexagonField : public MorvikBehaviour {
public:
    // Designer data (the class sets no defaults).
    std::shared_ptr<Template> hexagonPrefab;
    int fieldSize = 0;        // tiles per row and number of rows
    float hexagonSize = 0;    // tile scale along x and z
    float hexagonHeight = 0;  // tile scale along y
    float hexagonPadding = 0; // gap between neighbouring tiles and rows
    glm::vec4 baseColor{0.0f};
    glm::vec4 outlineColor{0.0f};
    glm::vec4 touchedColor{0.0f};
    float hexagonDecayTime = 0; // seconds from touch to collapse
    bool isRegenerating = false;
    float regenTime = 0; // seconds after the collapse starts before a tile rises again

    static constexpr const char* INNER_SIZE_NAME = "InnerSize";
    // Where the measuring copy of the tile stands, far from anything of the level.
    static constexpr glm::vec3 MEASURE_POSITION{9999, 9999, 9999};

    void VisitFields(FieldVisitor& v) override;

protected:
    void Start() override;

private:
    struct TileMeasure {
        Bounds outer;                   // the tile's renderer
        Bounds inner;                   // the renderer of its "InnerSize" child
        glm::quat rotation{1, 0, 0, 0}; // the template's own rotation
    };
    TileMeasure MeasureTile() const;
};
