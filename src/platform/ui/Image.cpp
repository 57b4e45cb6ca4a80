/*
 * Turns a sprite, a tint and fill settings into the triangles of a UiMesh. PopulateMesh takes the
 * rectangle and the sprite's UV area, may shrink the corners to the sprite's proportions, then
 * hands both to one Add method chosen by type. Throughout, uv.xy belongs to the min corner and
 * uv.zw to the max corner. The sliced and radial paths fall back to the plain quad when there is
 * nothing to cut.
 */
#include "platform/ui/Image.h"

#include "platform/core/GameError.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/scene/FieldVisitor.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEnumField.h"
#include "platform/ui/UiMesh.h"
#include <algorithm>
#include <array>
#include <cmath>

namespace {
constexpr const char* TYPES[] = {"Simple", "Sliced", "Filled"};
constexpr const char* FILL_METHODS[] = {"Horizontal", "Vertical", "Radial360"};
// A sprite's pixels per canvas unit at which one sprite pixel is one canvas unit.
constexpr float REFERENCE_PIXELS_PER_UNIT = 100.0f;

glm::vec2 UvAt(const glm::vec2& p, const glm::vec2& min, const glm::vec2& max, const glm::vec4& uv) {
    const glm::vec2 size = max - min;
    const glm::vec2 t(size.x != 0 ? (p.x - min.x) / size.x : 0, size.y != 0 ? (p.y - min.y) / size.y : 0);
    return {uv.x + (uv.z - uv.x) * t.x, uv.y + (uv.w - uv.y) * t.y};
}

// Degrees counter-clockwise from +x, in [0, 360).
float Wrap360(float a) {
    a = std::fmod(a, 360.0f);
    // fmod keeps the sign of its input: -90 stays -90 and becomes 270 here.
    return a < 0 ? a + 360.0f : a;
}
} // namespace

void Image::SetFillAmount(float value) {
    fillAmount = std::clamp(value, 0.0f, 1.0f);
}

// A 200 x 100 pixel sprite at 50 pixels per unit measures 400 x 200. The floor of 1e-3 keeps the
// division finite for a zero or negative setting.
glm::vec2 Image::NativeSize() const {
    if (!sprite) return glm::vec2(0.0f);
    return glm::vec2(sprite->rect.z, sprite->rect.w) *
           (REFERENCE_PIXELS_PER_UNIT / std::max(sprite->pixelsPerUnit, 1e-3f));
}

void Image::SetNativeSize() {
    RectTransform* rect = GetRectTransform();
    // Without a sprite NativeSize is zero, and the rectangle would collapse.
    if (!rect || !sprite) return;
    const glm::vec2 size = NativeSize();
    rect->SetSizeWithCurrentAnchors(0, size.x);
    rect->SetSizeWithCurrentAnchors(1, size.y);
}

const Texture* Image::MainTexture() const {
    return sprite ? sprite->texture.get() : nullptr;
}

void Image::PopulateMesh(UiMesh& out, const Rect& r) {
    glm::vec2 min = r.Min(), max = r.Max();
    const glm::vec4 uv = sprite ? sprite->UvRect() : glm::vec4(0, 0, 1, 1);

    // Sliced keeps its full rectangle. The height checks guard the two aspect divisions below.
    if (preserveAspect && sprite && type != Type::Sliced && sprite->rect.w > 0 && r.height > 0) {
        // The pivot sits where the rectangle's origin is.
        const glm::vec2 pivot(r.width > 0 ? -r.x / r.width : 0.5f, -r.y / r.height);
        // Fit inside the rectangle, lined up on the pivot as the rectangle is.
        const float spriteAspect = sprite->rect.z / sprite->rect.w;
        const float rectAspect = r.width / r.height;
        // Rectangle wider than the sprite: 200 x 100 with a square sprite gives w = 100, and a
        // pivot of 0.5 moves min.x by half of the spare 100.
        if (rectAspect > spriteAspect) {
            const float w = r.height * spriteAspect;
            min.x += (r.width - w) * pivot.x;
            max.x = min.x + w;
        } else {
            const float h = r.width / spriteAspect;
            min.y += (r.height - h) * pivot.y;
            max.y = min.y + h;
        }
    }

    switch (type) {
    case Type::Simple: AddSimple(out, min, max, uv); break;
    case Type::Sliced: AddSliced(out, min, max, uv); break;
    case Type::Filled:
        if (fillMethod == FillMethod::Radial360)
            AddRadialFill(out, min, max, uv);
        else
            AddLinearFill(out, min, max, uv);
        break;
    }
}

void Image::AddSimple(UiMesh& out, glm::vec2 min, glm::vec2 max, glm::vec4 uv) const {
    out.AddQuad(min, max, {uv.x, uv.y}, {uv.z, uv.w}, color);
}

void Image::AddSliced(UiMesh& out, glm::vec2 min, glm::vec2 max, glm::vec4 uv) const {
    const glm::vec4 border = sprite ? sprite->border : glm::vec4(0.0f);
    // Without borders, or a texture size to divide them by, there is no patch to cut; fillCenter
    // has no effect on this path.
    if (!sprite || border == glm::vec4(0.0f) || !sprite->texture) {
        AddSimple(out, min, max, uv);
        return;
    }
    // Border in canvas units; corners shrink together when the rectangle is smaller than them.
    const float unit =
        REFERENCE_PIXELS_PER_UNIT / std::max(sprite->pixelsPerUnit, 1e-3f) / std::max(pixelsPerUnitMultiplier, 1e-3f);
    glm::vec4 b = border * unit; // left, bottom, right, top
    const glm::vec2 size = max - min;
    // Borders of 30 and 10 in a width of 20 get k = 0.5 and become 15 and 5, so the two sides meet
    // instead of overlapping. Each axis shrinks on its own.
    if (b.x + b.z > size.x && b.x + b.z > 0) {
        const float k = size.x / (b.x + b.z);
        b.x *= k;
        b.z *= k;
    }
    if (b.y + b.w > size.y && b.y + b.w > 0) {
        const float k = size.y / (b.y + b.w);
        b.y *= k;
        b.w *= k;
    }
    const float tw = static_cast<float>(sprite->texture->width), th = static_cast<float>(sprite->texture->height);
    const std::array<float, 4> xs = {min.x, min.x + b.x, max.x - b.z, max.x};
    const std::array<float, 4> ys = {min.y, min.y + b.y, max.y - b.w, max.y};
    // UVs use the unscaled border in texture pixels, so a shrunken corner still shows its whole
    // artwork.
    const std::array<float, 4> us = {uv.x, uv.x + border.x / tw, uv.z - border.z / tw, uv.z};
    const std::array<float, 4> vs = {uv.y, uv.y + border.y / th, uv.w - border.w / th, uv.w};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            if (row == 1 && col == 1 && !fillCenter) continue;
            // Drops cells without area, such as a side with no border or a middle squeezed out by
            // the corners.
            if (xs[col + 1] - xs[col] <= 0 || ys[row + 1] - ys[row] <= 0) continue;
            out.AddQuad({xs[col], ys[row]}, {xs[col + 1], ys[row + 1]}, {us[col], vs[row]}, {us[col + 1], vs[row + 1]},
                        color);
        }
}

void Image::AddLinearFill(UiMesh& out, glm::vec2 min, glm::vec2 max, glm::vec4 uv) const {
    if (fillAmount <= 0) return;
    const int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
    glm::vec2 lo = min, hi = max;
    const float length = (max[axis] - min[axis]) * fillAmount;
    // Only 1 means the far side; 2 and 3 pass Validate for the radial fill and act as 0 here. A
    // quarter of 0 … 200 from the right gives lo = 150.
    if (fillOrigin == 1)
        lo[axis] = max[axis] - length; // from the right (or the top)
    else
        hi[axis] = min[axis] + length;
    // Cutting the UVs along with the corners crops the sprite instead of squeezing it.
    const glm::vec2 uvLo = UvAt(lo, min, max, uv), uvHi = UvAt(hi, min, max, uv);
    out.AddQuad(lo, hi, uvLo, uvHi, color);
}

void Image::AddRadialFill(UiMesh& out, glm::vec2 min, glm::vec2 max, glm::vec4 uv) const {
    if (fillAmount <= 0) return;
    if (fillAmount >= 1) {
        AddSimple(out, min, max, uv);
        return;
    }
    const glm::vec2 centre = (min + max) * 0.5f;
    const glm::vec2 half = (max - min) * 0.5f;
    if (half.x <= 0 || half.y <= 0) return;
    static constexpr float ORIGIN_ANGLES[] = {270.0f, 0.0f, 90.0f, 180.0f}; // bottom, right, top, left
    // fillOrigin is public and may change after Validate, so the clamp keeps the index inside the
    // table.
    const float start = ORIGIN_ANGLES[std::clamp(fillOrigin, 0, 3)];
    const float sweep = 360.0f * fillAmount;
    const float dir = fillClockwise ? -1.0f : 1.0f;

    // Where a ray from the centre at `degrees` leaves the rectangle.
    auto edgePoint = [&](float degrees) {
        const glm::vec2 d(std::cos(glm::radians(degrees)), std::sin(glm::radians(degrees)));
        // Distance along the ray to the vertical and horizontal sides; 1e30 stands for a side the
        // ray runs parallel to. With half = (100, 50) at 45 degrees ty is the smaller, giving
        // centre + (50, 50).
        const float tx = std::fabs(d.x) > 1e-6f ? half.x / std::fabs(d.x) : 1e30f;
        const float ty = std::fabs(d.y) > 1e-6f ? half.y / std::fabs(d.y) : 1e30f;
        return centre + d * std::min(tx, ty);
    };
    // The corners the sweep passes, in sweep order, by their distance along it.
    std::array<std::pair<float, glm::vec2>, 4> corners;
    const glm::vec2 cornerPoints[4] = {{max.x, max.y}, {min.x, max.y}, {min.x, min.y}, {max.x, min.y}};
    for (int i = 0; i < 4; ++i) {
        const glm::vec2 c = cornerPoints[i] - centre;
        const float angle = std::atan2(c.y, c.x) / glm::radians(1.0f); // as Transform reads angles back
        // Sweeping clockwise from the bottom (270), a square's lower left corner at -135 gives
        // 405, wrapped to 45.
        corners[i] = {Wrap360((angle - start) * dir), cornerPoints[i]};
    }
    std::sort(corners.begin(), corners.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    const uint32_t hub = out.AddVertex({centre, UvAt(centre, min, max, uv), color});
    glm::vec2 previous = edgePoint(start);
    uint32_t previousIndex = out.AddVertex({previous, UvAt(previous, min, max, uv), color});
    auto addRim = [&](const glm::vec2& p) {
        const uint32_t i = out.AddVertex({p, UvAt(p, min, max, uv), color});
        out.AddTriangle(hub, previousIndex, i);
        previousIndex = i;
    };
    // Corners at the very start or end are left out because the edge points already stand there. A
    // quarter sweep of a square from the bottom passes one corner, at 45, and makes two triangles.
    for (const auto& [distance, point] : corners)
        if (distance > 0 && distance < sweep) addRim(point);
    addRim(edgePoint(start + dir * sweep));
}

void Image::VisitFields(FieldVisitor& v) {
    Graphic::VisitFields(v);
    v("sprite", sprite);
    EnumField(v, "imageType", type, TYPES); // "type" names the component in templates
    v("preserveAspect", preserveAspect);
    v("fillCenter", fillCenter);
    EnumField(v, "fillMethod", fillMethod, FILL_METHODS);
    v("fillOrigin", fillOrigin);
    v("fillAmount", fillAmount);
    v("fillClockwise", fillClockwise);
    v("pixelsPerUnitMultiplier", pixelsPerUnitMultiplier);
}

// VisitFields hands out fillAmount itself, past the clamp in SetFillAmount, so the range is
// checked here.
void Image::Validate() const {
    if (fillAmount < 0 || fillAmount > 1) throw InvalidDataError("fillAmount must lie in 0 … 1");
    if (fillOrigin < 0 || fillOrigin > 3) throw InvalidDataError("fillOrigin must be 0, 1, 2 or 3");
    if (pixelsPerUnitMultiplier <= 0) throw InvalidDataError("pixelsPerUnitMultiplier must be positive");
}
