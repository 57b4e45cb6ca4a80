#include "world/slicing/Sliceable.h"

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Scene.h"
#include "platform/slicing/ComponentCopier.h"
#include "platform/tween/Tweens.h"
#include "world/slicing/Slicer.h"
#include <nlohmann/json.hpp>
#include <vector>

namespace {

Rigidbody& BodyOf(GameObject& piece) {
    if (Rigidbody* body = piece.GetComponent<Rigidbody>()) return *body;
    return ComponentCopier::Add<Rigidbody>(piece, "Rigidbody");
}

} // namespace

void Sliceable::Start() {
    lastSliceTime = static_cast<float>(GetScene().Clock().time);
}

void Sliceable::GetSlicedBy(Slicer& slicer) {
    // The pieces of the last generation are left alone.
    if (sliceCount < maxSliceCount) StartRoutine(CutRoutine(Ref<Slicer>(slicer)));
}

Routine Sliceable::CutRoutine(Ref<Slicer> slicer) {
    // 1. A frame later the blade's last move is known.
    co_await WaitForFrame{};
    // 2. A blade gone in the meantime cancels the request.
    Slicer* blade = slicer.TryGet();
    if (!blade) co_return;
    // 3. Where the edge passes the object.
    const glm::vec3 point = GetCollisionPoint(*blade);
    // 4. The plane holds the edge and the way the blade moves.
    const glm::vec3 normal = glm::cross(blade->GetMoveDirection(), blade->GetDirection());
    // 5. The halves will fly along the blade's own axes.
    sliceQuaternion = blade->GetTransform().GetRotation();
    // 6. The request.
    Slice(Plane(normal, point), blade->GetNextSliceId(), {});
}

glm::vec3 Sliceable::GetCollisionPoint(const Slicer& slicer) const {
    const glm::vec3 origin = slicer.GetOrigin();
    const glm::vec3 direction = slicer.GetDirection();
    return origin + direction * glm::dot(GetTransform().GetPosition() - origin, direction);
}

void Sliceable::Slice(const Plane& plane, int requestId, SliceCallback callBack) {
    const float now = static_cast<float>(GetScene().Clock().time);
    if (!isNextSliceForced) {
        if (requestId == sliceId) return;
        if (now < lastSliceTime + delayBetweenSlices) return;
        if (IsSliceInProgress()) return;
    }
    sliceId = requestId;
    lastSliceTime = now;
    Cut(plane, std::move(callBack));
}

SliceData Sliceable::PrepareData(const Plane& plane) {
    std::vector<Collider*> colliders;
    GetGameObject().GetComponentsInChildren(colliders, true);
    return SliceData{plane, std::make_shared<SliceComponentManager>(GetGameObject(), colliders)};
}

void Sliceable::OnSliceFinished(const SliceResult& result) {
    // 1. Not split: the next request goes through whatever the guards say.
    if (!result.isSplit) {
        isNextSliceForced = true;
        return;
    }
    // 2. Split: ready both pieces, then send them off a frame later.
    isNextSliceForced = false;
    Trace& trace = GetScene().GetTrace();
    if (trace.Enabled()) trace.Event("slice", {{"object", GetGameObject().name}, {"depth", sliceCount + 1}});
    GameObject* negative = result.negative.TryGet();
    GameObject* positive = result.positive.TryGet();
    if (!negative || !positive) return;
    PreparePiece(*negative);
    PreparePiece(*positive);
    // The original goes now, so one of the pieces runs the send-off.
    Sliceable* runner = negative->GetComponent<Sliceable>();
    if (!runner) runner = positive->GetComponent<Sliceable>();
    if (runner) runner->StartRoutine(HalvesRoutine(result.negative, result.positive, sliceQuaternion));
}

void Sliceable::PreparePiece(GameObject& piece) {
    Scene& scene = GetScene();
    // 1. One generation deeper, and safe from blades for a while.
    Sliceable* sliceable = piece.GetComponent<Sliceable>();
    if (sliceable) {
        sliceable->sliceCount = sliceCount + 1;
        sliceable->lastSliceTime = static_cast<float>(scene.Clock().time);
        sliceable->sliceId = sliceId;
    }
    // 2. Nothing else moves the piece's transform.
    Transform& transform = piece.GetTransform();
    Tweens::Kill(transform);
    // 3. It shrinks away after a while. The tween belongs to the piece: this object is about to go.
    const float delay = scene.GetRandom().Range(SHRINK_DELAY_MIN, SHRINK_DELAY_MAX);
    Behaviour* previous = scene.SetCurrentCaller(sliceable);
    Ref<GameObject> target(piece);
    Tweens::Scale(transform, 0.0f, SHRINK_SECONDS).SetDelay(delay).OnComplete([target] {
        if (GameObject* o = target.TryGet()) o->GetScene().Destroy(*o);
    });
    scene.SetCurrentCaller(previous);
}

Routine Sliceable::HalvesRoutine(Ref<GameObject> negative, Ref<GameObject> positive, glm::quat bladeRotation) {
    // 1. A frame later.
    co_await WaitForFrame{};
    // 2. Free bodies under gravity.
    Rigidbody* bodies[2] = {nullptr, nullptr};
    GameObject* pieces[2] = {negative.TryGet(), positive.TryGet()};
    if (!pieces[0] && !pieces[1]) co_return;
    for (int i = 0; i < 2; ++i) {
        if (!pieces[i]) continue;
        pieces[i]->tag = "Untagged";
        bodies[i] = &BodyOf(*pieces[i]);
        bodies[i]->SetUseGravity(true);
        bodies[i]->SetConstraints(RigidbodyConstraints::None);
    }
    // 3. The blade's own axes at the moment of the cut.
    const glm::vec3 right = bladeRotation * glm::vec3(1, 0, 0);
    const glm::vec3 up = bladeRotation * glm::vec3(0, 1, 0);
    const glm::vec3 forward = bladeRotation * glm::vec3(0, 0, 1);
    // 4. The draws, in this order.
    Random& random = (pieces[0] ? pieces[0] : pieces[1])->GetScene().GetRandom();
    const float a1 = random.Range(PUSH_RIGHT_MIN, PUSH_RIGHT_MAX);
    const float a2 = random.Range(PUSH_RIGHT_MIN, PUSH_RIGHT_MAX);
    const float b1 = random.Range(PUSH_UP_MIN, PUSH_UP_MAX);
    const float b2 = random.Range(PUSH_UP_MIN, PUSH_UP_MAX);
    const float c1 = random.Range(PUSH_FORWARD_MIN, PUSH_FORWARD_MAX);
    const float c2 = random.Range(PUSH_FORWARD_MIN, PUSH_FORWARD_MAX);
    // 5. Up and apart along the blade's right, both drifting along its forward; each push twice.
    const glm::vec3 pushes[2] = {b1 * up + a1 * right + c1 * forward, b2 * up - a2 * right + c2 * forward};
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 2; ++i)
            if (bodies[i]) bodies[i]->AddForce(pushes[i], ForceMode::VelocityChange);
    // 6. Spin.
    const float l = random.Range(SPIN_RIGHT_MIN, SPIN_RIGHT_MAX);
    const float m = random.Range(SPIN_RIGHT_MIN, SPIN_RIGHT_MAX);
    const float n = random.Range(SPIN_FORWARD_MIN, SPIN_FORWARD_MAX);
    const float o = random.Range(SPIN_FORWARD_MIN, SPIN_FORWARD_MAX);
    if (bodies[0]) bodies[0]->AddTorque(l * right - n * forward, ForceMode::VelocityChange);
    if (bodies[1]) bodies[1]->AddTorque(o * forward + m * right, ForceMode::VelocityChange);
}
