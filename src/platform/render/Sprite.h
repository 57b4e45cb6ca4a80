#pragma once
// A picture cut from a texture: the rectangle in pixels, the pivot, how many pixels make one
// world unit, and the nine-slice border (left, bottom, right, top pixels) that the canvas uses.
// Sprites load by resource path from PNG files ("Sprites/HpBar"); a border comes from the
// nearest SpriteBorders.json up the folders, keyed by the sprite's path.
#include <glm/glm.hpp>
#include <memory>
#include <string>

class Texture;

class Sprite {
public:
    std::string name;
    std::shared_ptr<Texture> texture;
    glm::vec4 rect{0.0f};  // x, y, width, height in texture pixels (from the bottom-left)
    glm::vec2 pivot{0.5f}; // 0 … 1 inside the rectangle
    float pixelsPerUnit = 100;
    glm::vec4 border{0.0f}; // left, bottom, right, top in pixels

    // The whole texture as one sprite.
    static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture> texture, float pixelsPerUnit = 100);

    // Size in world units, and the rectangle as texture coordinates (u0, v0, u1, v1).
    glm::vec2 WorldSize() const { return glm::vec2(rect.z, rect.w) / pixelsPerUnit; }
    glm::vec4 UvRect() const;
};
