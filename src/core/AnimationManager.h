#pragma once
// Runs a piece of code once after a delay, optionally under a tag so that a newer request with
// the same tag replaces an older pending one. All the game's timed follow-ups go through here.
#include "core/MorvikBehaviour.h"
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

class AnimationManager : public MorvikBehaviour {
public:
    using Action = std::function<void()>;

    // Schedules `callThis` to run once, `delayTime` seconds from now. Without a tag and with no
    // delay it runs before this returns. The call belongs to this manager, which lives for the
    // whole run: it is dropped only when a newer call takes its tag or StopCall cancels it, never
    // because whoever asked for it is gone. An action that reaches an object which may be torn
    // down before it comes due holds that object through a Ref and checks it.
    void CallAfter(Action callThis, float delayTime, std::optional<int> tag = std::nullopt);
    // Cancels the pending call under `tag`, if any.
    void StopCall(int tag);
    bool HasPendingCall(int tag) const { return activeCoroutines.count(tag) > 0; }

protected:
    void Awake() override;
    void Start() override;

private:
    struct TaggedCall {
        RoutineHandle handle;
        uint64_t id = 0;
    };
    Routine _CallAfter(Action callThis, float delayTime, std::optional<int> tag, uint64_t id);

    std::map<int, TaggedCall> activeCoroutines;
    uint64_t nextCallId = 1;
};
