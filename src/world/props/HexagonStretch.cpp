#include "world/props/HexagonStretch.h"

#include "platform/core/GameError.h"
#include "platform/scene/GameObject.h"
#include "world/props/HexagonController.h"
#include "world/props/HexagonField.h"
#include <vector>

void HexagonStretch::Start() {
    GameObject& self = GetGameObject();
    if (!self.GetComponent<HexagonField>())
        throw NullReferenceError("\"" + self.name + "\" has no hexagon field to place");
    const glm::vec3 offset = GetTransform().GetPosition();
    std::vector<Transform*> children(GetTransform().Children().begin(), GetTransform().Children().end());
    for (Transform* child : children) {
        HexagonController* tile = child->GetGameObject().GetComponent<HexagonController>();
        if (!tile) continue;
        // Placed at a world position under the field, a tile's local position is that position
        // less the field's: putting the world position back as the local one adds the field's.
        child->SetLocalPosition(child->GetPosition());
        tile->baseHeight += offset.y;
    }
}
