#pragma once
// A shop cell shows the rarity of its item even while it is locked: a wash of the quality's
// colour (the shop's legendary, epic, rare and common colours) over the cell's white card,
// stronger on a locked cell, whose frame and picture are the shop's locked grey. It follows
// the record the cell last drew (ItemHolderController::shopItemData) and changes nothing else.
#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"

class Image;
class ItemHolderController;

class CellRarityTint : public Behaviour {
public:
    // Designer data: the image laid over the card.
    Ref<Image> tint;

    static constexpr float LockedAlpha = 0.3f;
    static constexpr float UnlockedAlpha = 0.14f;

    void VisitFields(FieldVisitor& v) override;

protected:
    void LateUpdate() override;
};
