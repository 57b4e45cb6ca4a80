/*
 * Makes a sprite covering a whole texture and converts a sprite's pixel rectangle to texture
 * coordinates.
 */
#include "platform/render/Sprite.h"

#include "platform/render/Texture.h"

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture> texture, float pixelsPerUnit) {
    auto sprite = std::make_shared<Sprite>();
    sprite->name = texture ? texture->name : "";
    sprite->rect = texture ? glm::vec4(0, 0, texture->width, texture->height) : glm::vec4(0.0f);
    sprite->pixelsPerUnit = pixelsPerUnit;
    // Moved last, as the lines above still read the texture.
    sprite->texture = std::move(texture);
    return sprite;
}

glm::vec4 Sprite::UvRect() const {
    if (!texture || texture->width == 0 || texture->height == 0) return {0, 0, 1, 1};
    const float w = static_cast<float>(texture->width), h = static_cast<float>(texture->height);
    // z and w are sizes, not corners: x 32 and width 64 in a texture 256 wide give u from 0.125 to
    // 0.375.
    return {rect.x / w, rect.y / h, (rect.x + rect.z) / w, (rect.y + rect.w) / h};
}
