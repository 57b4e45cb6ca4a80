/*
 * Finds who entered through the collider's rigidbody, so a hit by an untagged child collider still
 * counts when the body's object has the player tag.
 */
#include "world/props/HexagonTouch.h"

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "world/props/HexagonController.h"

void HexagonTouch::OnTriggerEnter(Collider& other) {
    const Rigidbody* body = other.AttachedRigidbody();
    const GameObject& toucher = body ? body->GetGameObject() : other.GetGameObject();
    if (!toucher.CompareTag(PLAYER_TAG)) return;
    Transform* tile = GetTransform().GetParent();
    // A trigger without a parent, or whose parent has no controller, does nothing.
    if (HexagonController* controller = tile ? tile->GetGameObject().GetComponent<HexagonController>() : nullptr)
        controller->HexagonTouched();
}
