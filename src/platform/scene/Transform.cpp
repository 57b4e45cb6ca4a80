/*
 * Stores an object's position, rotation and scale relative to its parent and works out world
 * values from the parent chain when asked. A local setter refuses non-finite input, stores the
 * value and marks the transform and its descendants dirty; LocalToWorld later rebuilds the matrix
 * through the parent's and caches it. World setters convert into the parent's frame and then use
 * the local setters. Position and rotation may be owed by a PoseDebtor, so SettlePose has to run
 * before either is read or written.
 */
#include "platform/scene/Transform.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace {

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool Finite(const glm::quat& q) {
    return Finite(glm::vec3(q.x, q.y, q.z)) && std::isfinite(q.w);
}

// fmod keeps the sign, so -450 becomes -90 and then 270. A tiny negative such as -0.00001 would
// round to 360 itself after the addition, so values that close to a full turn become 0.
float WrapDegrees(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    if (a >= 359.9999f) a = 0;
    return a;
}
} // namespace

glm::quat Transform::EulerToQuat(const glm::vec3& d) {
    const glm::quat qx = glm::angleAxis(glm::radians(d.x), glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(glm::radians(d.y), glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(glm::radians(d.z), glm::vec3(0, 0, 1));
    return qy * qx * qz;
}

glm::vec3 Transform::QuatToEuler(const glm::quat& qIn) {
    // Inverse of q = Ry * Rx * Rz: read the matrix entries that isolate each angle.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
    // m[col][row]; element (row 1, col 2) = -sin(x).
    const float sx = -m[2][1];
    float x, y, z;
    // Near 90 degrees of pitch cos(x) goes to zero and takes the arguments of both atan2 calls in
    // this branch with it, leaving yaw and roll to rounding noise. The limit is met at about 89.74
    // degrees.
    if (std::fabs(sx) < 0.99999f) {
        x = std::asin(std::clamp(sx, -1.0f, 1.0f));
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: yaw and roll are one axis; put it all in yaw.
        x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        // At a pitch of 90, a yaw of 30 with a roll of 10 reads back as yaw 20 and roll 0; at -90
        // it reads back as yaw 40.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    // Divided by one degree rather than through glm::degrees, whose multiplication rounds
    // otherwise in the last bit: the angles read back stay what they always were.
    const float degree = glm::radians(1.0f);
    return {WrapDegrees(x / degree), WrapDegrees(y / degree), WrapDegrees(z / degree)};
}

glm::vec3 Transform::GetLocalEulerAngles() const {
    SettlePose();
    return QuatToEuler(localRotation);
}

void Transform::RefuseValue(const char* what) const {
    // The object keeps its last good value; a run that meets this stops, since the game
    // can no longer say where things are.
    Scene& scene = owner.GetScene();
    scene.CountRefusedValue();
    scene.ReportError(nullptr, "transform",
                      std::string("a ") + what + " that is not a finite number reached \"" + owner.name + "\"");
}

void Transform::CountLayoutChange() const {
    owner.GetScene().CountLayoutChange();
}

void Transform::SetLocalPosition(const glm::vec3& p) {
    if (!Finite(p)) return RefuseValue("position");
    // A pose still owed would be written over the new position at the next read, so it is settled
    // first.
    SettlePose();
    localPosition = p;
    if (layoutWatched) CountLayoutChange();
    MarkDirty();
}
void Transform::SetLocalRotation(const glm::quat& q) {
    if (!Finite(q)) return RefuseValue("rotation");
    SettlePose();
    localRotation = glm::normalize(q);
    MarkDirty();
}
void Transform::SetLocalPose(const glm::vec3& p, const glm::quat& q) {
    // As SetLocalRotation then SetLocalPosition, each refused alone when not finite.
    if (!Finite(q) || !Finite(p)) {
        SetLocalRotation(q);
        SetLocalPosition(p);
        return;
    }
    // SettlePose calls the debtor for as long as pendingPose is set, so a debtor that writes
    // through this setter has to clear its debt first.
    SettlePose();
    localRotation = glm::normalize(q);
    localPosition = p;
    if (layoutWatched) CountLayoutChange();
    MarkDirty();
}

void Transform::SetLocalScale(const glm::vec3& s) {
    if (!Finite(s)) return RefuseValue("scale");
    localScale = s;
    MarkDirty();
}
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) {
    SetLocalRotation(EulerToQuat(degrees));
}

const glm::mat4& Transform::LocalToWorld() const {
    SettlePose(); // a transform that owes its pose is always dirty
    if (worldDirty) {
        glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition) * glm::mat4_cast(localRotation) *
                          glm::scale(glm::mat4(1.0f), localScale);
        // The parent's call cleans the parent too, which keeps the rule MarkDirty relies on: a
        // clean transform has no dirty ancestor.
        worldMatrix = parent ? parent->LocalToWorld() * local : local;
        worldDirty = false;
    }
    return worldMatrix;
}

glm::vec3 Transform::GetPosition() const {
    return glm::vec3(LocalToWorld()[3]);
}

glm::quat Transform::GetRotation() const {
    SettlePose();
    return parent ? glm::normalize(parent->GetRotation() * localRotation) : localRotation;
}

glm::vec3 Transform::GetEulerAngles() const {
    return QuatToEuler(GetRotation());
}

glm::vec3 Transform::GetLossyScale() const {
    // Multiplied axis by axis with rotation left out: (2, 1, 1) over (1, 3, 1) gives (2, 3, 1),
    // which can differ from the true stretch when the child is turned.
    return parent ? parent->GetLossyScale() * localScale : localScale;
}

void Transform::SetPosition(const glm::vec3& p) {
    SetLocalPosition(parent ? glm::vec3(glm::inverse(parent->LocalToWorld()) * glm::vec4(p, 1.0f)) : p);
}

void Transform::SetRotation(const glm::quat& q) {
    SetLocalRotation(parent ? glm::inverse(parent->GetRotation()) * q : q);
}

void Transform::SetEulerAngles(const glm::vec3& degrees) {
    SetRotation(EulerToQuat(degrees));
}

void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
    SetPosition(p);
    SetRotation(q);
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& up) {
    const glm::vec3 dir = target - GetPosition();
    if (glm::dot(dir, dir) < 1e-12f) return;
    const glm::vec3 f = glm::normalize(dir);
    glm::vec3 r = glm::cross(up, f);
    // With up along the view direction the cross product vanishes, so z stands in: looking
    // straight up with the default up gives r = (-1, 0, 0) and u = (0, 0, 1).
    if (glm::dot(r, r) < 1e-12f) r = glm::cross(glm::vec3(0, 0, 1), f);
    r = glm::normalize(r);
    const glm::vec3 u = glm::cross(f, r);
    SetRotation(glm::quat_cast(glm::mat3(r, u, f)));
}

void Transform::Rotate(const glm::vec3& degrees) {
    // The argument below reads localRotation before SetLocalRotation gets to settle the pose, so
    // it is settled here.
    SettlePose();
    SetLocalRotation(localRotation * EulerToQuat(degrees));
}

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
    return glm::vec3(LocalToWorld() * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(glm::inverse(LocalToWorld()) * glm::vec4(p, 1.0f));
}

void Transform::MarkDirty() {
    // A dirty transform has only dirty descendants: a cache is computed through the parent's,
    // so none below is clean while this one is not. Moving it again walks nothing.
    if (worldDirty) return;
    worldDirty = true;
    for (Transform* c : children)
        c->MarkDirty();
}

void Transform::DetachFromParent() {
    if (!parent) return;
    if (layoutWatched || parent->layoutWatched) CountLayoutChange();
    auto& siblings = parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent = nullptr;
    GameObject::ForgetActiveStates();
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent) return;
    for (Transform* p = newParent; p; p = p->parent)
        if (p == this) return; // an object cannot become its own descendant
    // Read while the old parent is still linked; after DetachFromParent these would return local
    // values.
    const glm::vec3 pos = GetPosition();
    const glm::quat rot = GetRotation();
    const glm::vec3 scale = GetLossyScale();
    DetachFromParent();
    parent = newParent;
    if (parent) parent->children.push_back(this);
    if (layoutWatched || (parent && parent->layoutWatched)) CountLayoutChange();
    GameObject::ForgetActiveStates();
    if (worldPositionStays) {
        const glm::vec3 parentScale = parent ? parent->GetLossyScale() : glm::vec3(1.0f);
        // A world scale of 2 under a parent scale of -4 becomes 2 / 4 * -1 = -0.5. Where the
        // parent's scale is 0, the floor of 1e-6 avoids a division by zero and sign makes the
        // result 0.
        localScale = scale / glm::max(glm::abs(parentScale), glm::vec3(1e-6f)) * glm::sign(parentScale);
        SetRotation(rot);
        SetPosition(pos);
    }
    // GetPosition above left this transform clean, and with worldPositionStays false no setter has
    // run since, so the matrix cached under the old parent is dropped here.
    MarkDirty();
}

int Transform::GetSiblingIndex() const {
    if (!parent) return 0;
    const auto& s = parent->children;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent) return;
    if (parent->layoutWatched) CountLayoutChange();
    auto& s = parent->children;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    // Clamped after the removal: with four siblings three remain, so an index of 10 becomes 3, the
    // last place.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* p = this; p; p = p->parent)
        if (p == &other) return true;
    return false;
}
