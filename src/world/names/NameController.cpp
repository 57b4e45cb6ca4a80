#include "world/names/NameController.h"

#include "core/GameplayManager.h"
#include "economy/PlayerPreferences.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/FieldVisitor.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/text/TextMesh.h"

void NameController::VisitFields(FieldVisitor& v) {
    v("flagIcon", flagIcon);
    v("textName", textName);
    v("randomizeFlag", randomizeFlag);
}

void NameController::Start() {
    LoadManagers();
    if (randomizeFlag) PickRandomFlag();
}

void NameController::PickRandomFlag() {
    const auto& flags = gameplayManager->flagIcons;
    // With no flags loaded the tag keeps the flag its template shows.
    if (flags.empty()) return;
    const int index = GetScene().GetRandom().Range(0, static_cast<int>(flags.size()));
    flagIcon->sprite = flags[static_cast<size_t>(index)];
}

void NameController::SetName(const std::string& name, bool isPlayer) {
    // 1. The new text.
    charName = name;
    textName->SetText(name);

    // 2. Its layout now, for where the first letter begins.
    const float leftEdge = textName->GetTextBounds().min.x;

    // 3. The flag just left of it, at its own height and depth.
    Transform& flag = flagIcon->GetTransform();
    glm::vec3 position = flag.GetLocalPosition();
    position.x = leftEdge - FLAG_GAP;
    flag.SetLocalPosition(position);

    // 4. The thief's own name is kept between launches.
    if (isPlayer) PlayerPreferences::Instance().UpdatePlayerName(name);
}
