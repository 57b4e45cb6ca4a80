#pragma once
// The geometry a UI graphic hands the canvas: coloured, textured triangles in the graphic's own
// space (pivot at (0, 0), canvas units). Cleared and refilled for every graphic it draws, so
// its buffers keep their capacity and a steady frame allocates nothing.
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

struct UiVertex {
    glm::vec2 position{0.0f};
    glm::vec2 uv{0.0f};
    glm::vec4 color{1.0f};
    glm::vec2 extra{0.0f}; // for text: stroke weight and font size; unused by images
};

class UiMesh {
public:
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices;

    void Clear() {
        vertices.clear();
        indices.clear();
    }
    bool Empty() const { return indices.empty(); }
    uint32_t AddVertex(const UiVertex& v) {
        vertices.push_back(v);
        return static_cast<uint32_t>(vertices.size() - 1);
    }
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
        indices.push_back(a);
        indices.push_back(b);
        indices.push_back(c);
    }
    // An axis-aligned quad from `min` to `max` with texture coordinates `uvMin` to `uvMax`.
    void AddQuad(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax, const glm::vec4& color) {
        const uint32_t i = AddVertex({min, uvMin, color});
        AddVertex({{min.x, max.y}, {uvMin.x, uvMax.y}, color});
        AddVertex({max, uvMax, color});
        AddVertex({{max.x, min.y}, {uvMax.x, uvMin.y}, color});
        AddTriangle(i, i + 1, i + 2);
        AddTriangle(i, i + 2, i + 3);
    }
};
