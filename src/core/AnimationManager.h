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
    // delay it runs before this returns. The action is skipped if the object of the behaviour
    // that scheduled it has been destroyed in the meantime.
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
    Routine _CallAfter(Action callThis, float delayTime, std::optional<int> tag, uint64_t id, Ref<Behaviour> caller,
                       bool hadCaller);

    std::map<int, TaggedCall> activeCoroutines;
    uint64_t nextCallId = 1;
};
