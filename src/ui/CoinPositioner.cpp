#include "ui/CoinPositioner.h"

#include "platform/scene/FieldVisitor.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Text.h"

void CoinPositioner::VisitFields(FieldVisitor& v) {
    v("snapToThis", snapToThis);
}

void CoinPositioner::Start() {
    UpdatePos();
}

void CoinPositioner::UpdatePos() {
    // 1. Where the label's first character begins, in the label's own units.
    Text& label = *snapToThis;
    const float firstCharacterLeft = label.FirstCharacterTopLeft().x;

    // 2. The icon stands at the label's height, left of the text.
    const glm::vec3 anchor = label.GetTransform().GetPosition();
    GetTransform().SetPosition(
        glm::vec3(anchor.x + firstCharacterLeft * LeftEdgeShare - IconOffset, anchor.y, IconDepth));
}
