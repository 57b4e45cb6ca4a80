#pragma once
// A character's name tag: a rich-text label in the street with a small flag to its left. The
// tag picks a random flag from the session controller's flags when it starts (or keeps its
// template's flag while there are none), and can be renamed at any time; renaming moves the
// flag to just left of the new text's first letter and, for the thief's own tag, saves the name.
#include "core/MorvikBehaviour.h"
#include "platform/scene/Ref.h"
#include <string>

class SpriteRenderer;
class TextMesh;

class NameController : public MorvikBehaviour {
public:
    // Designer data (from the template).
    Ref<SpriteRenderer> flagIcon; // the flag, an object beside the label in the label's space
    Ref<TextMesh> textName;       // the name's label
    bool randomizeFlag = true;

    // Run-time state.
    std::string charName; // the last name given through SetName

    // Shows `name` on the tag, with the flag just left of it; saves it as the player's name
    // when `isPlayer`.
    void SetName(const std::string& name, bool isPlayer);

    void VisitFields(FieldVisitor& v) override;

protected:
    void Start() override;

private:
    // How far the flag's centre sits left of the text's left edge, in the label's local units.
    static constexpr float FLAG_GAP = 0.15f;

    void PickRandomFlag();
};
