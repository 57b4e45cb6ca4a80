#pragma once
// An axis-aligned rectangle: the corner with the smallest x and y, and the size. Screen
// rectangles (the safe area) are in pixels from the bottom-left, y up.
#include <glm/glm.hpp>

struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    float XMin() const { return x; }
    float YMin() const { return y; }
    float XMax() const { return x + width; }
    float YMax() const { return y + height; }
    glm::vec2 Min() const { return {x, y}; }
    glm::vec2 Max() const { return {x + width, y + height}; }
    glm::vec2 Size() const { return {width, height}; }
    glm::vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Edges included, so a tap on the border of two controls always lands on one of them.
    bool Contains(const glm::vec2& p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }

    bool operator==(const Rect&) const = default;
};
