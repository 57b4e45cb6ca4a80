#pragma once
// Lays the active children of its object out as a grid of equal cells (the shop's items).
// Cells fill rows (or columns) from the start corner; the constraint fixes the number of
// columns or rows, or lets as many fit as the width allows. The grid block is placed in the
// rectangle by `childAlignment`. Children are placed by the layout, before they are drawn or
// take the pointer; their own anchors, sizes and positions are overwritten.
#include "platform/scene/Behaviour.h"
#include <glm/glm.hpp>

class GridLayoutGroup final : public Behaviour {
public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
    // Where the block of cells sits when it is smaller than the rectangle.
    enum class Alignment {
        UpperLeft,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight
    };

    // Designer data.
    glm::vec2 cellSize{100.0f};
    glm::vec2 spacing{0.0f};
    glm::vec4 padding{0.0f}; // left, right, top, bottom
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;
    Alignment childAlignment = Alignment::UpperLeft;

    // Columns and rows the active children take now.
    glm::ivec2 GridSize() const;
    // Places every active child; the canvas layout calls it in every pass.
    void Arrange();
    // Whether a setting (or the enabled flag) differs from what the canvas's last layout saw.
    bool ChangedSinceArranged() const;

    void VisitFields(FieldVisitor& v) override;
    void Validate() const override;
    ~GridLayoutGroup() override;

private:
    friend class Canvas;
    void RememberSettings() { arranged = Current(); }
    struct Settings {
        glm::vec2 cellSize{0.0f}, spacing{0.0f};
        glm::vec4 padding{0.0f};
        Corner startCorner = Corner::UpperLeft;
        Axis startAxis = Axis::Horizontal;
        Constraint constraint = Constraint::Flexible;
        int constraintCount = 0;
        Alignment childAlignment = Alignment::UpperLeft;
        bool enabled = false;
        bool operator==(const Settings&) const = default;
    };
    Settings Current() const;
    Settings arranged; // as the last arrangement found them
};
