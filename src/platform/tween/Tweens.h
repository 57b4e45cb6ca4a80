#pragma once
// Making and finding tweens of the running scene (its TweenEngine must exist).
//
//   Tweens::Scale(box.GetTransform(), 1.15f, 1.0f).SetLoops(-1, LoopType::Yoyo);
//   Tweens::To([this] { return alpha; }, [this](float a) { SetAlpha(a); }, 0.0f, 0.5f)
//       .SetTarget(*this).OnComplete([this] { Hide(); });
//   Tweens::Kill(ring.GetTransform());           // every tween on that transform
//   Tweens::Complete("resetError");              // every tween with that id
//
// Every tween lasts `duration` seconds of game time and uses Easing::DEFAULT_EASE unless told
// otherwise. Transform tweens are keyed on the transform; material tweens on the material;
// getter/setter tweens on nothing until SetTarget. A tween belongs to its target: it ends quietly
// when its target is destroyed (or when killed by target or id), never because the behaviour that
// happened to make it is gone. A sequence without a target ends once all its tweens' targets are
// gone. Tweens on inactive objects keep running.
#include "platform/tween/Sequence.h"
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

class Material;
class Random;
class Transform;

class Tweens {
public:
    Tweens() = delete;

    // --- numbers, vectors and colours through a getter and a setter ---------------------------
    static Tween To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration);
    static Tween To(std::function<glm::vec2()> getter, std::function<void(glm::vec2)> setter, const glm::vec2& end,
                    float duration);
    static Tween To(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter, const glm::vec3& end,
                    float duration);
    static Tween To(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter, const glm::vec4& end,
                    float duration);
    // A colour's alpha alone; red, green and blue are left as they are at every update.
    static Tween Fade(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter, float alpha,
                      float duration);

    // --- transforms ---------------------------------------------------------------------------
    static Tween Move(Transform& t, const glm::vec3& to, float duration);
    static Tween MoveX(Transform& t, float to, float duration);
    static Tween MoveY(Transform& t, float to, float duration);
    static Tween MoveZ(Transform& t, float to, float duration);
    static Tween LocalMove(Transform& t, const glm::vec3& to, float duration);
    static Tween LocalMoveX(Transform& t, float to, float duration);
    static Tween LocalMoveY(Transform& t, float to, float duration);
    static Tween LocalMoveZ(Transform& t, float to, float duration);
    // Local scale.
    static Tween Scale(Transform& t, const glm::vec3& to, float duration);
    static Tween Scale(Transform& t, float to, float duration);
    static Tween ScaleX(Transform& t, float to, float duration);
    static Tween ScaleY(Transform& t, float to, float duration);
    static Tween ScaleZ(Transform& t, float to, float duration);
    // To Euler angles in degrees; FastBeyond360 takes whole turns (z to -360 is one turn).
    static Tween Rotate(Transform& t, const glm::vec3& toEuler, float duration, RotateMode mode = RotateMode::Fast);
    static Tween LocalRotate(Transform& t, const glm::vec3& toEuler, float duration,
                             RotateMode mode = RotateMode::Fast);
    // Through the points, starting where the object is; `resolution` samples per segment even
    // out the speed along a curve. A path whose last point is its start closes smoothly.
    static Tween Path(Transform& t, std::vector<glm::vec3> points, float duration, PathType type = PathType::CatmullRom,
                      int resolution = 10);
    static Tween LocalPath(Transform& t, std::vector<glm::vec3> points, float duration,
                           PathType type = PathType::CatmullRom, int resolution = 10);
    // Shakes the local rotation and returns to it: `vibrato` swings per second, each turning
    // back from the last by up to `randomness` degrees off the straight reversal, `strength`
    // degrees on each axis, fading to nothing with `fadeOut`. Drawn from the scene's random source.
    static Tween ShakeRotation(Transform& t, float duration, const glm::vec3& strength, int vibrato = 10,
                               float randomness = 90, bool fadeOut = true);
    static Tween ShakeRotation(Transform& t, float duration, float strength, int vibrato = 10, float randomness = 90,
                               bool fadeOut = true);
    // The same, drawn from `random`: an effect with a stream of its own never shifts the game's numbers.
    static Tween ShakeRotation(Transform& t, float duration, const glm::vec3& strength, Random& random,
                               int vibrato = 10, float randomness = 90, bool fadeOut = true);

    // --- materials ----------------------------------------------------------------------------
    static Tween Color(const std::shared_ptr<Material>& m, const glm::vec4& to, float duration);
    static Tween Fade(const std::shared_ptr<Material>& m, float alpha, float duration);
    static Tween MaterialFloat(const std::shared_ptr<Material>& m, const std::string& property, float to,
                               float duration);
    static Tween MaterialColor(const std::shared_ptr<Material>& m, const std::string& property, const glm::vec4& to,
                               float duration);

    // --- time ---------------------------------------------------------------------------------
    static Sequence NewSequence();
    // Runs `fn` after `delay` seconds, as a tween (it can be killed, completed, given an id).
    static Tween DelayedCall(float delay, std::function<void()> fn);

    // --- look-ups (tweens running on their own; each returns how many it touched) ---------------
    static int Kill(const TweenTarget& target, bool complete = false);
    static int Kill(const std::string& id, bool complete = false);
    static int KillAll(bool complete = false);
    static int Complete(const TweenTarget& target);
    static int Complete(const std::string& id);
    static int Restart(const TweenTarget& target);
    static int Restart(const std::string& id);
    static int Rewind(const TweenTarget& target);
    static int Rewind(const std::string& id);
    static int Pause(const std::string& id);
    static int Play(const std::string& id);
    static bool IsTweening(const TweenTarget& target);
    static bool IsTweening(const std::string& id);
    static std::vector<Tween> TweensOf(const TweenTarget& target);
    static std::vector<Tween> TweensWithId(const std::string& id);
};
