#pragma once
// Plays an AnimatorController on the bones below its object. Each frame (after the updates) it
// advances every layer's state machine, fires the clips' events, and poses the bones: the base
// layer first, then each further layer blended over the bones of its mask by the layer's weight.
// Bones are found by name among the object's descendants, from the avatar's list and the clips'
// curves, the first time the animator plays (and again after a new avatar or controller).
// Evaluating allocates nothing once bound.
//
// The state machines and events run every frame; the pose they call for is written into the
// bones when a bone (or anything below one) is next read or written, the drawing included, so
// a frame that is only simulated never poses anyone. The bones then read exactly as if they had
// been posed in this animator's late update.
#include "platform/scene/Behaviour.h"
#include "platform/scene/Transform.h"
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class AnimatorController;
class AnimationClip;
class Avatar;
struct ObjectLife;

class Animator : public Behaviour, private PoseDebtor {
public:
    // Designer data.
    std::shared_ptr<AnimatorController> controller;
    std::shared_ptr<Avatar> avatar;
    float speed = 1;
    // A state to begin in instead of the layer's default, at a normalised time (preview scenes).
    std::string startState;
    float startTime = 0;

    // The controller and the skeleton mapping; both restart the binding, a controller also the state machines.
    void SetController(std::shared_ptr<AnimatorController> newController);
    void SetAvatar(std::shared_ptr<Avatar> newAvatar);
    // Finds the bones again (after the character kit rebuilt the skeleton).
    void Rebind();

    // Parameters; unknown names are ignored, as the state machine is asset data.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

    // Jumps to a state at a normalised time (0 … 1 of its clip); layer -1 means the first layer that has it.
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0);
    void SetLayerWeight(int layer, float weight);
    float GetLayerWeight(int layer) const;
    int LayerCount() const;
    // The state a layer plays ("" when there is none), its normalised time (loops count up past 1),
    // and the state it is cross-fading into ("" when it is not).
    const std::string& GetCurrentStateName(int layer) const;
    float GetCurrentNormalizedTime(int layer) const;
    bool IsInTransition(int layer) const;
    const std::string& GetNextStateName(int layer) const;

    // Advances by `deltaTime` seconds and poses the bones (LateUpdate calls it with the frame time).
    void Evaluate(float deltaTime);
    int BoundBoneCount() const { return static_cast<int>(bones.size()); }
    Transform* GetBone(std::string_view boneName) const;

    void VisitFields(FieldVisitor& v) override;
    ~Animator() override;

protected:
    void LateUpdate() override;

private:
    struct LayerRuntime {
        float weight = 1;
        int current = 0;
        float time = 0; // seconds played in the current state (times the state's speed)
        int next = -1;
        float nextTime = 0;
        float fadeDuration = 0;
        float fadeElapsed = 0;
    };
    // The transitions a state may take, in the controller's order: its own and the any-state
    // ones. `gate` is a parameter that must be set for the transition to hold (-1: none).
    struct Candidate {
        int transition;
        int gate;
    };
    struct LayerTransitions {
        std::vector<int> first; // per state, where its candidates begin; one more at the end
        std::vector<Candidate> candidates;
    };
    struct ClipBinding {
        std::vector<int> rotationBones; // per rotation curve, -1 when the bone is missing
        std::vector<int> positionBones;
        std::vector<uint32_t> rotationKeys, positionKeys; // per curve, the key sampled last
    };

    bool EnsureRuntime();
    void EnsureBound();
    void Bind();
    int Parameter(std::string_view name) const;
    void StepLayer(int layer, float dt);
    bool ConditionsHold(int layer, int transition) const;
    void FireEvents(const AnimationClip& clip, float from, float to);
    void SampleState(int layer, int state, float time, std::vector<glm::quat>& rot, std::vector<glm::vec3>& pos);
    float StateLength(int layer, int state) const;
    // Writes the pose of the last evaluation into the bones still owed it.
    void ApplyPendingPose() override;

    std::shared_ptr<AnimatorController> runtimeController; // what the runtime below was built for
    std::vector<float> parameterValues;
    std::vector<LayerRuntime> layers;
    std::vector<LayerTransitions> layerTransitions;
    std::vector<LayerRuntime> posedLayers; // the layers as the last evaluation left them
    bool posePending = false;

    bool bound = false;
    std::vector<Transform*> bones;
    std::vector<std::shared_ptr<ObjectLife>> boneLives; // a destroyed bone makes the animator bind again
    std::vector<glm::quat> restRotations;
    std::vector<glm::vec3> restPositions;
    std::vector<std::vector<uint8_t>> layerMasks;        // per layer, per bone
    std::vector<std::vector<ClipBinding>> stateBindings; // per layer, per state
    std::vector<glm::quat> poseRot, tmpRot, fadeRot;
    std::vector<glm::vec3> posePos, tmpPos, fadePos;
};
