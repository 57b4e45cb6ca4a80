#pragma once
// The coin icon of a price: it keeps itself just left of the price label, wherever the price's
// first digit begins, so a longer price pushes the coin out with it.
#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"

class Text;

class CoinPositioner : public Behaviour {
public:
    // Designer data: the label the icon sits beside.
    Ref<Text> snapToThis;

    // Places the icon beside the label's text as last laid out.
    void UpdatePos();

    void VisitFields(FieldVisitor& v) override;

protected:
    void Start() override;

private:
    // Of the text's left edge the icon follows half; this far left of that it sits.
    static constexpr float LeftEdgeShare = 0.5f;
    static constexpr float IconOffset = 110.0f;
    static constexpr float IconDepth = 1.0f;
};
