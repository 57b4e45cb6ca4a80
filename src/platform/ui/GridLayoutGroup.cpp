/*
 * Computes where each cell of a grid goes and writes it into the children's RectTransforms.
 * GridSize turns the number of active children and the constraint into columns and rows; Arrange
 * places that block by the alignment and gives each child its slot in hierarchy order. Both number
 * the cells through ForEachCell, so they agree on which children count. The settings kept from the
 * last layout tell whether another one is needed.
 */
#include "platform/ui/GridLayoutGroup.h"

#include "platform/core/GameError.h"
#include "platform/scene/FieldVisitor.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEnumField.h"
#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// Each table lists its names in the order of the enum in the header; a new value has to go in the
// same place in both.
constexpr const char* CORNERS[] = {"UpperLeft", "UpperRight", "LowerLeft", "LowerRight"};
constexpr const char* AXES[] = {"Horizontal", "Vertical"};
constexpr const char* CONSTRAINTS[] = {"Flexible", "FixedColumnCount", "FixedRowCount"};
constexpr const char* ALIGNMENTS[] = {"UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
                                      "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};

// Calls `f` with each cell and its number and returns how many there were. Skipped children take
// no number, so hiding one closes the gap.
template <class F> int ForEachCell(const Transform& t, F&& f) {
    int n = 0;
    for (Transform* child : t.Children()) {
        GameObject& o = child->GetGameObject();
        if (!o.IsAlive() || !o.IsActiveSelf()) continue;
        if (RectTransform* r = o.GetComponent<RectTransform>()) f(*r, n++);
    }
    return n;
}
} // namespace

glm::ivec2 GridLayoutGroup::GridSize() const {
    const int count = ForEachCell(GetTransform(), [](RectTransform&, int) {});
    if (count == 0) return {0, 0};
    int columns = 1;
    int rows = 1;
    const int fixed = std::max(constraintCount, 1);
    if (constraint == Constraint::FixedColumnCount) {
        // No more columns than cells, so the block has no empty columns to throw off its
        // alignment.
        columns = std::min(fixed, count);
        // Division rounded up: 7 cells in 3 columns give (7 + 2) / 3 = 3 rows.
        rows = (count + columns - 1) / columns;
    } else if (constraint == Constraint::FixedRowCount) {
        rows = std::min(fixed, count);
        columns = (count + rows - 1) / rows;
    } else {
        // As many cells across as the width holds, at least one.
        const RectTransform* rect = GetGameObject().GetComponent<RectTransform>();
        const float width = rect ? rect->Width() - padding.x - padding.y : cellSize.x;
        const float step = cellSize.x + spacing.x;
        // The last cell needs no spacing after it, hence the one added to the width: at width 320,
        // cells of 100 and spacing 10 give 330 / 110 = 3 columns. The 0.001 keeps an exact fit
        // from losing a column to rounding.
        columns = step > 0 ? std::max(1, static_cast<int>(std::floor((width + spacing.x + 0.001f) / step))) : 1;
        columns = std::min(columns, count);
        rows = (count + columns - 1) / columns;
    }
    return {columns, rows};
}

GridLayoutGroup::Settings GridLayoutGroup::Current() const {
    return {cellSize,   spacing,         padding,        startCorner, startAxis,
            constraint, constraintCount, childAlignment, IsEnabled()};
}

bool GridLayoutGroup::ChangedSinceArranged() const {
    return !(Current() == arranged);
}

// Counts as a layout change because the canvas keeps plain pointers to the grids it laid out, and
// its record of them is valid only while that count stands still.
GridLayoutGroup::~GridLayoutGroup() {
    if (IsAttached()) GetGameObject().GetScene().CountLayoutChange();
}

void GridLayoutGroup::Arrange() {
    RectTransform* own = GetGameObject().GetComponent<RectTransform>();
    if (!own) return;
    const glm::ivec2 grid = GridSize();
    // An empty grid has no columns or rows to divide by further down.
    if (grid.x == 0) return;
    const glm::vec2 size = own->Size();
    const glm::vec2 block(grid.x * cellSize.x + (grid.x - 1) * spacing.x,
                          grid.y * cellSize.y + (grid.y - 1) * spacing.y);
    // The enum runs row by row, three to a row: LowerCenter is 7, so 7 % 3 = 1 gives 0.5 across
    // and 7 / 3 = 2 gives 1 down. The second division has to stay an integer one.
    const int align = static_cast<int>(childAlignment);
    const float ax = (align % 3) * 0.5f; // 0 left, 0.5 centre, 1 right
    const float ay = (align / 3) * 0.5f; // 0 top, 0.5 middle, 1 bottom
    const glm::vec2 inner(size.x - padding.x - padding.y, size.y - padding.z - padding.w);
    // Offsets from the rectangle's top-left corner, y growing downwards.
    const glm::vec2 start(padding.x + (inner.x - block.x) * ax, padding.z + (inner.y - block.y) * ay);
    const bool fromRight = startCorner == Corner::UpperRight || startCorner == Corner::LowerRight;
    const bool fromBottom = startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight;

    ForEachCell(GetTransform(), [&](RectTransform& cell, int i) {
        // In a grid of 3 by 3, cell 5 lands in column 2, row 1 when filling rows, and in column 1,
        // row 2 when filling columns.
        int column = startAxis == Axis::Horizontal ? i % grid.x : i / grid.y;
        int row = startAxis == Axis::Horizontal ? i / grid.x : i % grid.y;
        // Starting from the far side mirrors the slot: column 0 of 3 becomes column 2.
        if (fromRight) column = grid.x - 1 - column;
        if (fromBottom) row = grid.y - 1 - row;
        const float left = start.x + column * (cellSize.x + spacing.x);
        const float top = start.y + row * (cellSize.y + spacing.y);
        // With both anchors on the parent's top-left corner the cell does not stretch, so
        // `sizeDelta` is its whole size.
        cell.anchorMin = cell.anchorMax = glm::vec2(0.0f, 1.0f);
        cell.sizeDelta = cellSize;
        // The position is that of the cell's pivot, with y growing upwards. A 100 x 100 cell with
        // a centred pivot at left 110, top 0 gets (160, -50).
        cell.SetAnchoredPosition({left + cell.pivot.x * cellSize.x, -(top + (1.0f - cell.pivot.y) * cellSize.y)});
    });
}

void GridLayoutGroup::VisitFields(FieldVisitor& v) {
    v("cellSize", cellSize);
    v("spacing", spacing);
    v("padding", padding);
    EnumField(v, "startCorner", startCorner, CORNERS);
    EnumField(v, "startAxis", startAxis, AXES);
    EnumField(v, "constraint", constraint, CONSTRAINTS);
    v("constraintCount", constraintCount);
    EnumField(v, "childAlignment", childAlignment, ALIGNMENTS);
}

// A flexible grid ignores `constraintCount`, so its value is not checked there.
void GridLayoutGroup::Validate() const {
    if (cellSize.x <= 0 || cellSize.y <= 0) throw InvalidDataError("cellSize must be positive");
    if (constraint != Constraint::Flexible && constraintCount < 1)
        throw InvalidDataError("constraintCount must be at least 1");
}
