#pragma once
// Position, rotation and scale of a scene object, local to its parent. World values come
// from the parent chain and are cached until something above changes.
// The world is left-handed as phone games usually are: x right, y up, z forward (the street).
// Euler angles are in degrees, applied about z, then x, then y; a positive yaw turns +z toward +x.
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string_view>
#include <vector>

class GameObject;

// Something that owes transforms their local position and rotation: an animator that has
// stepped its clips but writes the pose only when a posed transform (or anything below one)
// is next read or written. A frame that nobody draws never pays for the pose.
class PoseDebtor {
public:
    virtual void ApplyPendingPose() = 0;

protected:
    ~PoseDebtor() = default;
};

class Transform {
public:
    explicit Transform(GameObject& owner) : owner(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& GetGameObject() const { return owner; }

    // Local values.
    glm::vec3 GetLocalPosition() const {
        SettlePose();
        return localPosition;
    }
    glm::quat GetLocalRotation() const {
        SettlePose();
        return localRotation;
    }
    glm::vec3 GetLocalScale() const { return localScale; }
    glm::vec3 GetLocalEulerAngles() const;
    void SetLocalPosition(const glm::vec3& p);
    void SetLocalRotation(const glm::quat& q);
    void SetLocalScale(const glm::vec3& s);
    // Position and rotation at once: one change for what lies below (an animator's bones).
    void SetLocalPose(const glm::vec3& p, const glm::quat& q);
    void SetLocalEulerAngles(const glm::vec3& degrees);

    // World values.
    glm::vec3 GetPosition() const;
    glm::quat GetRotation() const;
    glm::vec3 GetEulerAngles() const;
    glm::vec3 GetLossyScale() const;
    void SetPosition(const glm::vec3& p);
    void SetRotation(const glm::quat& q);
    void SetEulerAngles(const glm::vec3& degrees);
    void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q);

    glm::vec3 Forward() const { return GetRotation() * glm::vec3(0, 0, 1); }
    glm::vec3 Right() const { return GetRotation() * glm::vec3(1, 0, 0); }
    glm::vec3 Up() const { return GetRotation() * glm::vec3(0, 1, 0); }

    // Turns the object so that its forward points at the target, keeping `up` as up.
    void LookAt(const glm::vec3& target, const glm::vec3& up = glm::vec3(0, 1, 0));
    void Translate(const glm::vec3& delta) { SetPosition(GetPosition() + delta); }
    // Rotates about the object's own axes by Euler angles in degrees.
    void Rotate(const glm::vec3& degrees);

    const glm::mat4& LocalToWorld() const;
    glm::mat4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }
    glm::vec3 TransformPoint(const glm::vec3& p) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
    glm::vec3 TransformDirection(const glm::vec3& d) const { return GetRotation() * d; }
    glm::vec3 InverseTransformDirection(const glm::vec3& d) const { return glm::inverse(GetRotation()) * d; }

    // Hierarchy.
    Transform* GetParent() const { return parent; }
    // With `worldPositionStays` the object keeps its place in the world; otherwise its local values.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int ChildCount() const { return static_cast<int>(children.size()); }
    Transform* GetChild(int index) const { return children.at(index); }
    const std::vector<Transform*>& Children() const { return children; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    // A direct child by name, or a path of names separated by "/".
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& other) const;

    // Values that are not finite numbers are refused (the transform keeps what it had) and
    // reported as an error of the object's scene, which counts them (Scene::RefusedValueCount).

    // The local position and rotation are owed by `debtor` (nullptr: by nobody), which writes
    // them before either is next used; the world values below are out of date meanwhile.
    void OwePose(PoseDebtor* debtor) {
        pendingPose = debtor;
        MarkDirty();
    }
    PoseDebtor* OwedPoseBy() const { return pendingPose; }

    // A transform placed by a UI layout is watched: moving it, switching its object, and
    // adding, removing, reordering or destroying what is below it count as layout changes of
    // its scene (Scene::LayoutChanges), so a canvas lays itself out again only when its own
    // scene's count has moved.
    void WatchLayout() { layoutWatched = true; }
    bool LayoutWatched() const { return layoutWatched; }

    // Rotation helpers shared by the whole game.
    static glm::quat EulerToQuat(const glm::vec3& degrees);
    static glm::vec3 QuatToEuler(const glm::quat& q);

private:
    friend class GameObject;
    friend class Scene;
    void MarkDirty();
    void DetachFromParent();
    void RefuseValue(const char* what) const;
    void CountLayoutChange() const;
    void SettlePose() const {
        if (pendingPose) pendingPose->ApplyPendingPose();
    }

    GameObject& owner;
    Transform* parent = nullptr;
    std::vector<Transform*> children;
    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1, 0, 0, 0};
    glm::vec3 localScale{1.0f};
    mutable glm::mat4 worldMatrix{1.0f};
    mutable bool worldDirty = true;
    PoseDebtor* pendingPose = nullptr;
    bool layoutWatched = false;
};
