/*
 * Turns calls from game code into tweens in the running scene's store. Value tweens pass through a
 * common shape: a getter and a setter over vec4, an end value, and a mask of the components to
 * write, so floats, vectors, colours and material properties share one path. Rotations, paths,
 * shakes and intervals go to their own makers in the store. Making a tween needs an engine and
 * throws without one, while look-ups treat a missing scene or engine as having no tweens.
 */
#include "platform/tween/Tweens.h"

#include "platform/core/GameError.h"
#include "platform/render/Material.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/tween/TweenCore.h"
#include "platform/tween/TweenEngine.h"

namespace {
// Bit i stands for component i of the vec4, so XYZ is 7 and XYZW is 15. AxisMask relies on this
// order.
constexpr uint8_t X = 0b0001, Y = 0b0010, Z = 0b0100, W = 0b1000;
constexpr uint8_t XY = X | Y, XYZ = X | Y | Z, XYZW = XYZ | W;

// For calls that make a tween: they must return a working handle, so a missing engine is an error
// here and not a null result.
TweenCore& RequireCore() {
    TweenEngine* engine = TweenEngine::Of(Scene::Active());
    if (!engine) throw InvalidOperationError("the running scene has no TweenEngine: create one beside the scene");
    return engine->Core();
}

// For look-ups, which may run when no scene is active, for example during teardown. HasActive is
// asked before Active, and null means there is nothing to find.
TweenCore* FindCore() {
    if (!Scene::HasActive()) return nullptr;
    TweenEngine* engine = TweenEngine::Of(Scene::Active());
    return engine ? &engine->Core() : nullptr;
}

// Puts the value in one component and zero in the rest. The zeros are not goals: the mask passed
// beside it leaves them out. MoveY to 5 gives (0, 5, 0, 0) with mask 2.
glm::vec4 Axis(int axis, float value) {
    glm::vec4 v(0.0f);
    v[axis] = value;
    return v;
}

// The axis counts from 0, so axis 2 gives 1 << 2 = 4, which is Z.
uint8_t AxisMask(int axis) {
    return static_cast<uint8_t>(1u << axis);
}

// Shared by the world and local moves, which differ only in the accessors captured here. The
// lambdas hold a plain pointer to the transform; the TweenTarget made from the same transform is
// what tells the store when its object is gone.
Tween MovePosition(Transform& t, bool local, const glm::vec4& to, uint8_t mask, float duration) {
    Transform* p = &t;
    std::function<glm::vec4()> get;
    std::function<void(const glm::vec4&)> set;
    if (local) {
        get = [p] { return glm::vec4(p->GetLocalPosition(), 0); };
        set = [p](const glm::vec4& v) { p->SetLocalPosition(glm::vec3(v)); };
    } else {
        get = [p] { return glm::vec4(p->GetPosition(), 0); };
        set = [p](const glm::vec4& v) { p->SetPosition(glm::vec3(v)); };
    }
    // With fewer than three axes the tween is partial: the other components are read back at each
    // update. That lets a MoveX and a MoveY run on one transform together without undoing each
    // other.
    return RequireCore().NewValue(TweenTarget(t), std::move(get), std::move(set), to, mask, mask != XYZ, duration);
}

// Same scheme as MovePosition, with the local scale as the only space. A single-axis mask makes
// the tween partial, so the other two axes keep whatever else sets them.
Tween ScaleTo(Transform& t, const glm::vec4& to, uint8_t mask, float duration) {
    Transform* p = &t;
    return RequireCore().NewValue(
        TweenTarget(t), [p] { return glm::vec4(p->GetLocalScale(), 0); },
        [p](const glm::vec4& v) { p->SetLocalScale(glm::vec3(v)); }, to, mask, mask != XYZ, duration);
}

// Only the target's key matters for the match; its life is not consulted here. Returns 0 when
// there is no store to search.
int ForTarget(const TweenTarget& target, TweenCore::Op op) {
    TweenCore* core = FindCore();
    return core ? core->ApplyToTarget(target.Key(), op) : 0;
}

int ForId(const std::string& id, TweenCore::Op op) {
    TweenCore* core = FindCore();
    return core ? core->ApplyToId(id, op) : 0;
}
} // namespace

// --- getter and setter ------------------------------------------------------------------------

Tween Tweens::To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration) {
    // The float travels in x, and mask X keeps the padding zeros out of the tween. The target is
    // empty, so look-ups by object do not find this tween and no object's end stops it until
    // SetTarget is called.
    return RequireCore().NewValue(
        TweenTarget(), [g = std::move(getter)] { return glm::vec4(g(), 0, 0, 0); },
        [s = std::move(setter)](const glm::vec4& v) { s(v.x); }, glm::vec4(end, 0, 0, 0), X, false, duration);
}

Tween Tweens::To(std::function<glm::vec2()> getter, std::function<void(glm::vec2)> setter, const glm::vec2& end,
                 float duration) {
    // Partial is false although only x and y are used: the setter drops z and w, so there is
    // nothing to preserve.
    return RequireCore().NewValue(
        TweenTarget(), [g = std::move(getter)] { return glm::vec4(g(), 0, 0); },
        [s = std::move(setter)](const glm::vec4& v) { s(glm::vec2(v)); }, glm::vec4(end, 0, 0), XY, false, duration);
}

Tween Tweens::To(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter, const glm::vec3& end,
                 float duration) {
    return RequireCore().NewValue(
        TweenTarget(), [g = std::move(getter)] { return glm::vec4(g(), 0); },
        [s = std::move(setter)](const glm::vec4& v) { s(glm::vec3(v)); }, glm::vec4(end, 0), XYZ, false, duration);
}

Tween Tweens::To(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter, const glm::vec4& end,
                 float duration) {
    // The getter already returns a vec4 and is moved in as it is; the setter is wrapped because
    // its parameter is by value.
    return RequireCore().NewValue(
        TweenTarget(), std::move(getter), [s = std::move(setter)](const glm::vec4& v) { s(v); }, end, XYZW, false,
        duration);
}

Tween Tweens::Fade(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter, float alpha,
                   float duration) {
    // The zeros for red, green and blue are placeholders. Mask W with partial set means the
    // getter's current colour supplies them at each update, so another tween may change the colour
    // during the fade.
    return RequireCore().NewValue(
        TweenTarget(), std::move(getter), [s = std::move(setter)](const glm::vec4& v) { s(v); },
        glm::vec4(0, 0, 0, alpha), W, true, duration);
}

// --- transforms -------------------------------------------------------------------------------

Tween Tweens::Move(Transform& t, const glm::vec3& to, float d) {
    // The w of 0 is padding; mask XYZ covers all of a position, so the tween is not partial.
    return MovePosition(t, false, glm::vec4(to, 0), XYZ, d);
}
Tween Tweens::MoveX(Transform& t, float to, float d) {
    return MovePosition(t, false, Axis(0, to), AxisMask(0), d);
}
Tween Tweens::MoveY(Transform& t, float to, float d) {
    return MovePosition(t, false, Axis(1, to), AxisMask(1), d);
}
Tween Tweens::MoveZ(Transform& t, float to, float d) {
    return MovePosition(t, false, Axis(2, to), AxisMask(2), d);
}
Tween Tweens::LocalMove(Transform& t, const glm::vec3& to, float d) {
    return MovePosition(t, true, glm::vec4(to, 0), XYZ, d);
}
Tween Tweens::LocalMoveX(Transform& t, float to, float d) {
    return MovePosition(t, true, Axis(0, to), AxisMask(0), d);
}
Tween Tweens::LocalMoveY(Transform& t, float to, float d) {
    return MovePosition(t, true, Axis(1, to), AxisMask(1), d);
}
Tween Tweens::LocalMoveZ(Transform& t, float to, float d) {
    return MovePosition(t, true, Axis(2, to), AxisMask(2), d);
}

Tween Tweens::Scale(Transform& t, const glm::vec3& to, float d) {
    return ScaleTo(t, glm::vec4(to, 0), XYZ, d);
}
Tween Tweens::Scale(Transform& t, float to, float d) {
    // One number becomes the goal for all three axes: scaling (1, 2, 1) to 3 ends at (3, 3, 3), so
    // the proportions are not kept.
    return ScaleTo(t, glm::vec4(to, to, to, 0), XYZ, d);
}
Tween Tweens::ScaleX(Transform& t, float to, float d) {
    return ScaleTo(t, Axis(0, to), AxisMask(0), d);
}
Tween Tweens::ScaleY(Transform& t, float to, float d) {
    return ScaleTo(t, Axis(1, to), AxisMask(1), d);
}
Tween Tweens::ScaleZ(Transform& t, float to, float d) {
    return ScaleTo(t, Axis(2, to), AxisMask(2), d);
}

Tween Tweens::Rotate(Transform& t, const glm::vec3& toEuler, float d, RotateMode mode) {
    // The false selects world space; LocalRotate passes true. Path and LocalPath differ in the
    // same way.
    return RequireCore().NewRotation(t, false, toEuler, d, mode);
}

Tween Tweens::LocalRotate(Transform& t, const glm::vec3& toEuler, float d, RotateMode mode) {
    return RequireCore().NewRotation(t, true, toEuler, d, mode);
}

Tween Tweens::Path(Transform& t, std::vector<glm::vec3> points, float d, PathType type, int resolution) {
    return RequireCore().NewPath(t, false, std::move(points), d, type, resolution);
}

Tween Tweens::LocalPath(Transform& t, std::vector<glm::vec3> points, float d, PathType type, int resolution) {
    return RequireCore().NewPath(t, true, std::move(points), d, type, resolution);
}

Tween Tweens::ShakeRotation(Transform& t, float d, const glm::vec3& strength, int vibrato, float randomness,
                            bool fadeOut) {
    // No source is passed, so the store's default of null applies and the swings come from the
    // scene's random source.
    return RequireCore().NewShake(t, d, strength, vibrato, randomness, fadeOut);
}

Tween Tweens::ShakeRotation(Transform& t, float d, float strength, int vibrato, float randomness, bool fadeOut) {
    // The single strength is used on x, y and z alike.
    return RequireCore().NewShake(t, d, glm::vec3(strength), vibrato, randomness, fadeOut);
}

Tween Tweens::ShakeRotation(Transform& t, float d, const glm::vec3& strength, Random& random, int vibrato,
                            float randomness, bool fadeOut) {
    return RequireCore().NewShake(t, d, strength, vibrato, randomness, fadeOut, &random);
}

// --- materials --------------------------------------------------------------------------------
// The target check runs before every update, so the raw pointer is only used while the
// material is alive.

Tween Tweens::Color(const std::shared_ptr<Material>& m, const glm::vec4& to, float d) {
    // A null material is refused here, at the call that made the mistake, before its pointer
    // reaches the lambdas. They capture the raw pointer on purpose: a shared_ptr inside them would
    // keep the material alive, and the target's weak hold could then never expire.
    Material* p = m.get();
    if (!p) throw NullReferenceError("a colour tween needs a material");
    return RequireCore().NewValue(
        TweenTarget(m), [p] { return p->color; }, [p](const glm::vec4& v) { p->color = v; }, to, XYZW, false, d);
}

Tween Tweens::Fade(const std::shared_ptr<Material>& m, float alpha, float d) {
    Material* p = m.get();
    if (!p) throw NullReferenceError("a fade needs a material");
    // Works like the getter and setter Fade, but with the material as target, so the tween can be
    // found by it and ends with it.
    return RequireCore().NewValue(
        TweenTarget(m), [p] { return p->color; }, [p](const glm::vec4& v) { p->color = v; }, glm::vec4(0, 0, 0, alpha),
        W, true, d);
}

Tween Tweens::MaterialFloat(const std::shared_ptr<Material>& m, const std::string& property, float to, float d) {
    Material* p = m.get();
    if (!p) throw NullReferenceError("a material tween needs a material");
    // The property name is copied into both lambdas, because the caller's string may be gone by
    // the time the tween runs. The float travels in x, as in the float To.
    return RequireCore().NewValue(
        TweenTarget(m), [p, property] { return glm::vec4(p->GetFloat(property), 0, 0, 0); },
        [p, property](const glm::vec4& v) { p->SetFloat(property, v.x); }, glm::vec4(to, 0, 0, 0), X, false, d);
}

Tween Tweens::MaterialColor(const std::shared_ptr<Material>& m, const std::string& property, const glm::vec4& to,
                            float d) {
    Material* p = m.get();
    if (!p) throw NullReferenceError("a material tween needs a material");
    // All four components are written, alpha included, so `to` must carry the wanted alpha.
    return RequireCore().NewValue(
        TweenTarget(m), [p, property] { return p->GetColor(property); },
        [p, property](const glm::vec4& v) { p->SetColor(property, v); }, to, XYZW, false, d);
}

// --- time -------------------------------------------------------------------------------------

Sequence Tweens::NewSequence() {
    return RequireCore().NewSequence();
}

Tween Tweens::DelayedCall(float delay, std::function<void()> fn) {
    // The delay is the interval's own duration, not a delay before it, and the function is its
    // completion callback. Calling OnComplete on the returned handle therefore works on the slot
    // that holds `fn`.
    Tween t = RequireCore().NewInterval(delay);
    t.OnComplete(std::move(fn));
    return t;
}

// --- look-ups ---------------------------------------------------------------------------------

int Tweens::Kill(const TweenTarget& target, bool complete) {
    // The flag picks the operation: with `complete` the store is asked to complete the matching
    // tweens as it kills them, otherwise just to kill them.
    return ForTarget(target, complete ? TweenCore::Op::KillComplete : TweenCore::Op::Kill);
}
int Tweens::Kill(const std::string& id, bool complete) {
    return ForId(id, complete ? TweenCore::Op::KillComplete : TweenCore::Op::Kill);
}
int Tweens::KillAll(bool complete) {
    TweenCore* core = FindCore();
    // Needs no key, so it goes straight to the store and repeats the guard that ForTarget and
    // ForId provide for the others.
    return core ? core->ApplyToAll(complete ? TweenCore::Op::KillComplete : TweenCore::Op::Kill) : 0;
}
int Tweens::Complete(const TweenTarget& target) {
    return ForTarget(target, TweenCore::Op::Complete);
}
int Tweens::Complete(const std::string& id) {
    return ForId(id, TweenCore::Op::Complete);
}
int Tweens::Restart(const TweenTarget& target) {
    return ForTarget(target, TweenCore::Op::Restart);
}
int Tweens::Restart(const std::string& id) {
    return ForId(id, TweenCore::Op::Restart);
}
int Tweens::Rewind(const TweenTarget& target) {
    return ForTarget(target, TweenCore::Op::Rewind);
}
int Tweens::Rewind(const std::string& id) {
    return ForId(id, TweenCore::Op::Rewind);
}
int Tweens::Pause(const std::string& id) {
    return ForId(id, TweenCore::Op::Pause);
}
int Tweens::Play(const std::string& id) {
    return ForId(id, TweenCore::Op::Play);
}

// True when at least one tween running on its own has this key. Tweens inside a sequence are not
// searched.
bool Tweens::IsTweening(const TweenTarget& target) {
    TweenCore* core = FindCore();
    return core && !core->FindByTarget(target.Key()).empty();
}

bool Tweens::IsTweening(const std::string& id) {
    TweenCore* core = FindCore();
    return core && !core->FindById(id).empty();
}

// The result is a list of handles taken at the time of the call, and is empty without an engine.
// The handles hold the store weakly, so keeping the list does not keep tweens running.
std::vector<Tween> Tweens::TweensOf(const TweenTarget& target) {
    TweenCore* core = FindCore();
    return core ? core->FindByTarget(target.Key()) : std::vector<Tween>();
}

std::vector<Tween> Tweens::TweensWithId(const std::string& id) {
    TweenCore* core = FindCore();
    return core ? core->FindById(id) : std::vector<Tween>();
}
