/*
 * Runs a controller's layered state machines and turns their clips into bone poses in two halves.
 * Evaluate, called from LateUpdate, rebuilds the runtime and the bone binding if they are stale,
 * steps each layer, then only marks the bones as owing a pose. ApplyPendingPose later samples the
 * saved layer states and writes the bones, either when a bone is next used or before this class
 * changes what the pose depends on. Parameter values are shared by the layers. Indices into the
 * bone list tie together rest pose, masks, curve bindings and scratch buffers, so Bind rebuilds
 * them as one.
 */
#include "platform/anim/Animator.h"

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationEvents.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/Avatar.h"
#include "platform/scene/FieldVisitor.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include <algorithm>
#include <cmath>
#include <map>

namespace {

// The name getters return references, so their empty answer has to outlive the call.
const std::string NO_STATE;

void CollectBones(Transform& t, std::map<std::string, Transform*, std::less<>>& out) {
    for (Transform* child : t.Children()) {
        // Skipping here also leaves out everything below a destroyed child, as the recursion is
        // not reached.
        if (child->GetGameObject().IsDestroyed()) continue;
        out.emplace(child->GetGameObject().name, child); // the first of a name, depth-first, wins
        CollectBones(*child, out);
    }
}

bool IsTrigger(const AnimatorController& c, int p) {
    return c.parameters[p].type == AnimatorParameterType::Trigger;
}

} // namespace

void Animator::VisitFields(FieldVisitor& v) {
    v("controller", controller);
    v("avatar", avatar);
    v("speed", speed);
    v("startState", startState);
    v("startTime", startTime);
}

void Animator::LateUpdate() {
    Evaluate(GetScene().Clock().frameDeltaTime);
}

// --- set-up ---------------------------------------------------------------------------------

Animator::~Animator() {
    // The bones keep the last pose asked of them.
    ApplyPendingPose();
}

void Animator::SetController(std::shared_ptr<AnimatorController> newController) {
    // The owed pose is sampled through the old controller and its bindings, so it must be written
    // before either goes.
    ApplyPendingPose();
    controller = std::move(newController);
    // Clearing this makes EnsureRuntime rebuild even when the same controller is passed in again,
    // which restarts its states and parameters.
    runtimeController.reset();
    bound = false;
    EnsureRuntime();
}

void Animator::SetAvatar(std::shared_ptr<Avatar> newAvatar) {
    ApplyPendingPose();
    avatar = std::move(newAvatar);
    bound = false;
}

void Animator::Rebind() {
    ApplyPendingPose();
    bound = false;
}

// Builds parameters, layers and transition lists when the controller differs from the one they
// were built for. Returns false without a controller. Callers that change state go through here
// first, so a value set before the first frame is not overwritten by the defaults later.
bool Animator::EnsureRuntime() {
    if (!controller) return false;
    if (runtimeController == controller) return true;
    ApplyPendingPose(); // a direct change of the controller field: the old pose still stands
    // SampleState reads this pointer, so the owed pose had to be written before the swap. Setting
    // it before the Play call below also makes the nested EnsureRuntime return at once.
    runtimeController = controller;
    bound = false;
    parameterValues.assign(controller->parameters.size(), 0.0f);
    for (size_t i = 0; i < controller->parameters.size(); ++i)
        parameterValues[i] = controller->parameters[i].defaultValue;
    layers.assign(controller->layers.size(), LayerRuntime{});
    layerTransitions.assign(controller->layers.size(), LayerTransitions{});
    for (size_t l = 0; l < layers.size(); ++l) {
        const AnimatorController::Layer& def = controller->layers[l];
        layers[l].weight = l == 0 ? 1.0f : def.defaultWeight;
        layers[l].current = def.defaultState;
        LayerTransitions& lt = layerTransitions[l];
        // The candidate lists of all states lie end to end in one array. With two states and the
        // transitions Any to 1, 0 to 1 and 1 to 0, state 0 gets transitions 0 and 1, state 1 gets
        // 0 and 2, and first becomes 0, 2, 4. State s then owns the range from first[s] up to
        // first[s + 1].
        for (int state = 0; state < static_cast<int>(def.states.size()); ++state) {
            lt.first.push_back(static_cast<int>(lt.candidates.size()));
            for (int t = 0; t < static_cast<int>(def.transitions.size()); ++t) {
                const AnimatorController::Transition& tr = def.transitions[t];
                if (tr.from != AnimatorController::ANY_STATE && tr.from != state) continue;
                // The gate is the first If condition's parameter. It lets StepLayer reject a
                // transition with one comparison; the full conditions are still tested afterwards.
                int gate = -1;
                for (const AnimatorController::Condition& c : tr.conditions)
                    if (c.mode == AnimatorConditionMode::If) {
                        gate = c.parameter;
                        break;
                    }
                lt.candidates.push_back({t, gate});
            }
        }
        // The closing entry gives the last state an end to its range.
        lt.first.push_back(static_cast<int>(lt.candidates.size()));
    }
    if (!startState.empty()) {
        Play(startState, -1, startTime);
        // A preview of a hand clip shows it at full weight.
        for (size_t l = 1; l < layers.size(); ++l)
            if (controller->FindState(static_cast<int>(l), startState) >= 0) layers[l].weight = 1;
    }
    return true;
}

void Animator::EnsureBound() {
    // Bones are raw pointers, so a destroyed one is noticed through its life record, whose target
    // is then null. One lost bone rebinds the whole skeleton.
    if (bound)
        for (const auto& life : boneLives)
            if (!life->target) {
                bound = false;
                break;
            }
    if (!bound) Bind();
}

void Animator::Bind() {
    // The owed pose uses the old bone indices and buffer sizes, so it is written before they are
    // replaced.
    ApplyPendingPose();
    bound = true;
    // Keep the rest pose of bones bound before: they may be posed by now.
    std::vector<Transform*> oldBones = std::move(bones);
    std::vector<glm::quat> oldRot = std::move(restRotations);
    std::vector<glm::vec3> oldPos = std::move(restPositions);
    bones.clear();
    boneLives.clear();
    restRotations.clear();
    restPositions.clear();

    std::map<std::string, Transform*, std::less<>> byName;
    CollectBones(GetTransform(), byName);
    // Returns the index of a named bone, adding it to the list on first use, so curves of several
    // clips share one entry. A name not found below the object gives -1, which sampling skips.
    auto boneIndex = [&](const std::string& name) -> int {
        auto found = byName.find(name);
        if (found == byName.end()) return -1;
        Transform* t = found->second;
        for (size_t i = 0; i < bones.size(); ++i)
            if (bones[i] == t) return static_cast<int>(i);
        bones.push_back(t);
        boneLives.push_back(t->GetGameObject().Life());
        const int a = avatar ? avatar->Find(name) : -1;
        const auto old = std::find(oldBones.begin(), oldBones.end(), t);
        // The rest pose comes from the avatar when it knows the bone, with its position and no
        // rotation. Otherwise it is the rest kept from the last binding, and only for a new bone
        // its present local transform. Reading a bone that a clip has already moved would make
        // that pose the new rest and add the clip on top of it.
        if (a >= 0) {
            restPositions.push_back(avatar->bones[a].localPosition);
            restRotations.push_back(glm::quat(1, 0, 0, 0));
        } else if (old != oldBones.end()) {
            restPositions.push_back(oldPos[old - oldBones.begin()]);
            restRotations.push_back(oldRot[old - oldBones.begin()]);
        } else {
            restPositions.push_back(t->GetLocalPosition());
            restRotations.push_back(t->GetLocalRotation());
        }
        return static_cast<int>(bones.size()) - 1;
    };
    if (avatar)
        for (const Avatar::Bone& b : avatar->bones)
            boneIndex(b.name);

    stateBindings.clear();
    layerMasks.clear();
    if (controller) {
        // Clip curves may add bones the avatar does not list, so the masks, which hold one entry
        // per bone, are built in a second pass once the list is complete.
        for (const AnimatorController::Layer& layer : controller->layers) {
            std::vector<ClipBinding> states;
            for (const AnimatorController::State& s : layer.states) {
                ClipBinding binding;
                if (s.clip) {
                    for (const auto& c : s.clip->rotations)
                        binding.rotationBones.push_back(boneIndex(c.bone));
                    for (const auto& c : s.clip->positions)
                        binding.positionBones.push_back(boneIndex(c.bone));
                    // One remembered key per curve, starting at the first; sampling passes it by
                    // reference.
                    binding.rotationKeys.assign(binding.rotationBones.size(), 0);
                    binding.positionKeys.assign(binding.positionBones.size(), 0);
                }
                states.push_back(std::move(binding));
            }
            stateBindings.push_back(std::move(states));
        }
        for (const AnimatorController::Layer& layer : controller->layers) {
            // An empty mask lets the layer move every bone. A mask with names starts closed and
            // opens each named bone and everything below it; if none of its names is found, the
            // layer moves nothing.
            std::vector<uint8_t> mask(bones.size(), layer.mask.empty() ? 1 : 0);
            for (const std::string& root : layer.mask) {
                auto found = byName.find(root);
                if (found == byName.end()) continue;
                for (size_t i = 0; i < bones.size(); ++i)
                    if (bones[i] == found->second || bones[i]->IsChildOf(*found->second)) mask[i] = 1;
            }
            layerMasks.push_back(std::move(mask));
        }
    }
    const size_t n = bones.size();
    // Sized here once, so posing can copy between these buffers without checking lengths or
    // allocating.
    poseRot.assign(n, glm::quat(1, 0, 0, 0));
    tmpRot.assign(n, glm::quat(1, 0, 0, 0));
    fadeRot.assign(n, glm::quat(1, 0, 0, 0));
    posePos.assign(n, glm::vec3(0.0f));
    tmpPos.assign(n, glm::vec3(0.0f));
    fadePos.assign(n, glm::vec3(0.0f));
}

Transform* Animator::GetBone(std::string_view boneName) const {
    // Only bound bones are searched, so this gives null until the first evaluation has bound the
    // skeleton.
    for (Transform* b : bones)
        if (b->GetGameObject().name == boneName) return b;
    return nullptr;
}

// --- parameters -----------------------------------------------------------------------------

int Animator::Parameter(std::string_view name) const {
    // This does not build the runtime, so the plain getters answer false or zero until a setter,
    // Play or an evaluation has done so.
    if (!runtimeController) return -1;
    return runtimeController->FindParameter(name);
}

void Animator::SetTrigger(std::string_view name) {
    EnsureRuntime();
    // The value stays set until a transition that tests it is taken or ResetTrigger clears it,
    // however many frames that takes.
    if (int p = Parameter(name); p >= 0) parameterValues[p] = 1;
}
void Animator::ResetTrigger(std::string_view name) {
    EnsureRuntime();
    if (int p = Parameter(name); p >= 0) parameterValues[p] = 0;
}
bool Animator::IsTriggerSet(std::string_view name) const {
    const int p = Parameter(name);
    return p >= 0 && parameterValues[p] != 0;
}
void Animator::SetBool(std::string_view name, bool value) {
    EnsureRuntime();
    if (int p = Parameter(name); p >= 0) parameterValues[p] = value ? 1.0f : 0.0f;
}
bool Animator::GetBool(std::string_view name) const {
    const int p = Parameter(name);
    return p >= 0 && parameterValues[p] != 0;
}
void Animator::SetInteger(std::string_view name, int value) {
    EnsureRuntime();
    // All parameter types share float storage, which holds whole numbers exactly up to 16,777,216
    // in size.
    if (int p = Parameter(name); p >= 0) parameterValues[p] = static_cast<float>(value);
}
int Animator::GetInteger(std::string_view name) const {
    const int p = Parameter(name);
    return p >= 0 ? static_cast<int>(parameterValues[p]) : 0;
}
void Animator::SetFloat(std::string_view name, float value) {
    EnsureRuntime();
    if (int p = Parameter(name); p >= 0) parameterValues[p] = value;
}
float Animator::GetFloat(std::string_view name) const {
    const int p = Parameter(name);
    return p >= 0 ? parameterValues[p] : 0.0f;
}
bool Animator::HasParameter(std::string_view name) const {
    const_cast<Animator*>(this)->EnsureRuntime();
    return Parameter(name) >= 0;
}

// --- layers and states ----------------------------------------------------------------------

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    if (!EnsureRuntime()) return;
    int l = layer, s = -1;
    if (l < 0) {
        // The loop stops at the first layer that has the state, so a state of the same name in a
        // later layer keeps playing whatever it was.
        for (int i = 0; i < static_cast<int>(layers.size()) && s < 0; ++i)
            if ((s = controller->FindState(i, stateName)) >= 0) l = i;
    } else {
        s = controller->FindState(l, stateName);
    }
    if (s < 0) return;
    LayerRuntime& L = layers[l];
    L.current = s;
    // Stored in seconds: 0.5 in a two-second clip starts at 1.0, and a negative time starts at 0.
    // Events before that point are not fired.
    L.time = std::max(0.0f, normalizedTime) * StateLength(l, s);
    // A running cross-fade is dropped, so the jump is immediate.
    L.next = -1;
    L.fadeElapsed = L.fadeDuration = 0;
}

void Animator::SetLayerWeight(int layer, float weight) {
    if (!EnsureRuntime() || layer < 0 || layer >= static_cast<int>(layers.size())) return;
    layers[layer].weight = std::clamp(weight, 0.0f, 1.0f);
}

float Animator::GetLayerWeight(int layer) const {
    const_cast<Animator*>(this)->EnsureRuntime();
    if (layer < 0 || layer >= static_cast<int>(layers.size())) return 0;
    return layers[layer].weight;
}

int Animator::LayerCount() const {
    const_cast<Animator*>(this)->EnsureRuntime();
    return static_cast<int>(layers.size());
}

const std::string& Animator::GetCurrentStateName(int layer) const {
    if (layer < 0 || layer >= LayerCount()) return NO_STATE;
    return controller->layers[layer].states[layers[layer].current].name;
}

float Animator::GetCurrentNormalizedTime(int layer) const {
    if (layer < 0 || layer >= LayerCount()) return 0;
    const LayerRuntime& L = layers[layer];
    // Time is not wrapped for loops: 5 seconds into a two-second clip gives 2.5.
    return L.time / StateLength(layer, L.current);
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < LayerCount() && layers[layer].next >= 0;
}

const std::string& Animator::GetNextStateName(int layer) const {
    if (!IsInTransition(layer)) return NO_STATE;
    return controller->layers[layer].states[layers[layer].next].name;
}

float Animator::StateLength(int layer, int state) const {
    const auto& clip = runtimeController->layers[layer].states[state].clip;
    // A state without a clip counts as one second long, so its exit time reads as seconds and the
    // divisions by length still work.
    return clip ? clip->length : 1.0f;
}

// --- evaluation -----------------------------------------------------------------------------

bool Animator::ConditionsHold(int layer, int transition) const {
    const AnimatorController::Transition& t = runtimeController->layers[layer].transitions[transition];
    const LayerRuntime& L = layers[layer];
    if (t.from != AnimatorController::ANY_STATE && t.from != L.current) return false;
    // Without this an any-state transition whose conditions stay true would restart its own target
    // again and again.
    if (t.from == AnimatorController::ANY_STATE && t.to == L.current && !t.canTransitionToSelf) return false;
    // For a two-second clip and an exit time of 0.75 this holds back until 1.5 seconds. As the
    // time keeps counting over loops, the test stays passed from then on.
    if (t.hasExitTime && L.time / StateLength(layer, L.current) < t.exitTime) return false;
    for (const AnimatorController::Condition& c : t.conditions) {
        const float v = parameterValues[c.parameter];
        bool ok = false;
        switch (c.mode) {
        case AnimatorConditionMode::If: ok = v != 0; break;
        case AnimatorConditionMode::IfNot: ok = v == 0; break;
        case AnimatorConditionMode::Equals: ok = v == c.threshold; break;
        case AnimatorConditionMode::NotEqual: ok = v != c.threshold; break;
        case AnimatorConditionMode::Greater: ok = v > c.threshold; break;
        case AnimatorConditionMode::Less: ok = v < c.threshold; break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::FireEvents(const AnimationClip& clip, float from, float to) {
    // The window includes its start but not its end, so an event lying on a frame boundary fires
    // in one frame only.
    if (clip.events.empty() || to <= from) return;
    const float len = clip.length;
    if (!clip.loop) {
        // Events at the very end still fire once the clip has reached it.
        const float a = std::min(from, len), b = to >= len ? len + 1e-4f : to;
        for (const auto& e : clip.events)
            if (e.time >= a && e.time < b && !(from >= len))
                AnimationEvents::Dispatch(GetGameObject(), e.function, e.intParameter);
        return;
    }
    // Each loop crossed fires its events once; a frame longer than several loops stops at a few.
    constexpr int MAX_LOOPS_A_FRAME = 4;
    // With a length of 1 and a step from 0.9 to 2.2, the passes cover 0.9 to 1, then 0 to 1, then
    // 0 to 0.2, each in the clip's own time.
    const float firstLoop = std::floor(from / len);
    for (int k = 0; k < MAX_LOOPS_A_FRAME; ++k) {
        const float loopStart = (firstLoop + k) * len;
        if (loopStart >= to) break;
        const float a = std::max(from, loopStart) - loopStart, b = std::min(to, loopStart + len) - loopStart;
        for (const auto& e : clip.events)
            if (e.time >= a && e.time < b) AnimationEvents::Dispatch(GetGameObject(), e.function, e.intParameter);
    }
}

void Animator::StepLayer(int layer, float dt) {
    LayerRuntime& L = layers[layer];
    const AnimatorController::Layer& def = runtimeController->layers[layer];
    // A further layer at zero weight still advances, so it is in step when its weight rises, but
    // its events stay silent.
    const bool eventsOn = layer == 0 || L.weight > 0;

    // 1. Time moves on in the playing state (and in the one faded into).
    const AnimatorController::State& cur = def.states[L.current];
    const float curFrom = L.time;
    L.time += dt * cur.speed;
    if (eventsOn && cur.clip) FireEvents(*cur.clip, curFrom, L.time);
    if (L.next >= 0) {
        const AnimatorController::State& nxt = def.states[L.next];
        const float nextFrom = L.nextTime;
        L.nextTime += dt * nxt.speed;
        if (eventsOn && nxt.clip) FireEvents(*nxt.clip, nextFrom, L.nextTime);
        L.fadeElapsed += dt;
        if (L.fadeElapsed >= L.fadeDuration) {
            L.current = L.next;
            // The incoming clip keeps the time it reached during the fade; starting again at 0
            // would make it jump. With the fade over, a new transition may begin in this same
            // step.
            L.time = L.nextTime;
            L.next = -1;
        }
    }
    // 2. A layer that is not cross-fading takes the first transition whose conditions hold.
    if (L.next >= 0) return;
    const LayerTransitions& lt = layerTransitions[layer];
    // The order of the list is the priority, and at most one transition is taken in a step.
    for (int i = lt.first[L.current]; i < lt.first[L.current + 1]; ++i) {
        const Candidate& can = lt.candidates[i];
        if (can.gate >= 0 && parameterValues[can.gate] == 0) continue;
        if (!ConditionsHold(layer, can.transition)) continue;
        const AnimatorController::Transition& tr = def.transitions[can.transition];
        // Triggers are cleared only once the whole transition holds, so a failed attempt does not
        // lose them. Layers are stepped in order and share the values, so a trigger used by a
        // lower layer is gone for those above it.
        for (const AnimatorController::Condition& c : tr.conditions)
            if (IsTrigger(*runtimeController, c.parameter)) parameterValues[c.parameter] = 0; // consumed
        // Without a duration the state is cut to at once. Either way the new state starts at 0 and
        // first advances in the next step, which then also covers events at time 0.
        if (tr.duration <= 0) {
            L.current = tr.to;
            L.time = 0;
        } else {
            L.next = tr.to;
            L.nextTime = 0;
            L.fadeDuration = tr.duration;
            L.fadeElapsed = 0;
        }
        return;
    }
}

void Animator::SampleState(int layer, int state, float time, std::vector<glm::quat>& rot, std::vector<glm::vec3>& pos) {
    const auto& clip = runtimeController->layers[layer].states[state].clip;
    // Returning early leaves the caller's arrays as they were, so a state without a clip shows the
    // pose of the layers below.
    if (!clip) return;
    const float t = clip->LocalTime(time);
    ClipBinding& binding = stateBindings[layer][state];
    for (size_t c = 0; c < binding.rotationBones.size(); ++c)
        if (const int b = binding.rotationBones[c]; b >= 0)
            rot[b] = restRotations[b] * clip->SampleRotation(c, t, binding.rotationKeys[c]);
    for (size_t c = 0; c < binding.positionBones.size(); ++c)
        if (const int b = binding.positionBones[c]; b >= 0)
            pos[b] = restPositions[b] + clip->SamplePosition(c, t, binding.positionKeys[c]);
}

void Animator::Evaluate(float deltaTime) {
    if (!EnsureRuntime()) return;
    EnsureBound();
    // A negative speed or frame time holds the animation still instead of running it backwards.
    const float dt = std::max(0.0f, deltaTime * speed);
    for (int l = 0; l < static_cast<int>(layers.size()); ++l)
        StepLayer(l, dt);
    // Checked after the layers have stepped, so states and events also run for an object without
    // bones.
    if (bones.empty()) return;
    // The pose is owed from here on: its inputs are kept as they are now.
    posedLayers = layers;
    // Play or a weight change before the bones are read does not alter this pose, as it uses the
    // saved copy. A pose still owed from an earlier frame is simply replaced, since each pose is
    // built anew from the rest pose.
    posePending = true;
    for (Transform* bone : bones)
        bone->OwePose(this);
}

void Animator::ApplyPendingPose() {
    if (!posePending) return;
    // Cleared before any bone is touched, so a nested call returns at once.
    posePending = false;
    const size_t n = bones.size();
    std::copy(restRotations.begin(), restRotations.end(), poseRot.begin());
    std::copy(restPositions.begin(), restPositions.end(), posePos.begin());
    for (int l = 0; l < static_cast<int>(posedLayers.size()); ++l) {
        const LayerRuntime& L = posedLayers[l];
        // The base layer counts fully whatever weight was set for it, as there is nothing below it
        // but the rest pose.
        const float w = l == 0 ? 1.0f : L.weight;
        if (w <= 0) continue;
        // Starting from the layers below means a bone this clip does not move blends with itself
        // and stays put.
        std::copy(poseRot.begin(), poseRot.end(), tmpRot.begin());
        std::copy(posePos.begin(), posePos.end(), tmpPos.begin());
        SampleState(l, L.current, L.time, tmpRot, tmpPos);
        if (L.next >= 0) {
            std::copy(poseRot.begin(), poseRot.end(), fadeRot.begin());
            std::copy(posePos.begin(), posePos.end(), fadePos.begin());
            SampleState(l, L.next, L.nextTime, fadeRot, fadePos);
            // At 0.05 seconds into a fade of 0.2 the result is a quarter of the way to the next
            // state.
            const float f = L.fadeDuration > 0 ? std::clamp(L.fadeElapsed / L.fadeDuration, 0.0f, 1.0f) : 1.0f;
            for (size_t b = 0; b < n; ++b) {
                tmpRot[b] = glm::slerp(tmpRot[b], fadeRot[b], f);
                tmpPos[b] = glm::mix(tmpPos[b], fadePos[b], f);
            }
        }
        const std::vector<uint8_t>& mask = layerMasks[l];
        for (size_t b = 0; b < n; ++b) {
            if (!mask[b]) continue;
            // Full weight replaces the pose below; a weight of 0.5 goes halfway towards this
            // layer's pose.
            poseRot[b] = w >= 1 ? tmpRot[b] : glm::slerp(poseRot[b], tmpRot[b], w);
            posePos[b] = w >= 1 ? tmpPos[b] : glm::mix(posePos[b], tmpPos[b], w);
        }
    }
    // A bone destroyed since is skipped; one that another animator posed later is that one's.
    for (size_t b = 0; b < n; ++b) {
        // The life record is tested first because the bone pointer may no longer be used once its
        // object is gone.
        if (!boneLives[b]->target || bones[b]->OwedPoseBy() != this) continue;
        bones[b]->OwePose(nullptr);
        bones[b]->SetLocalPose(posePos[b], poseRot[b]);
    }
}
