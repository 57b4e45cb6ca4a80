#pragma once
// Runs a piece of code once after a delay, optionally under a tag so that a newer request with
// the same tag replaces an older pending one. All the game's timed follow-ups go through here;
// the calls are the engine's delayed calls, owned by this manager.
#include "core/MorvikBehaviour.h"
#include "platform/scene/DelayedCalls.h"
#include <optional>

class AnimationManager : public MorvikBehaviour {
public:
    using Action = DelayedCalls::Action;

    // Schedules `callThis` to run once, `delayTime` seconds from now. With no delay it runs
    // before this returns. The call belongs to this manager, which lives for the whole run: it
    // is dropped only when a newer call takes its tag or StopCall cancels it, never because
    // whoever asked for it is gone. An action that reaches an object which may be torn down
    // before it comes due holds that object through a Ref and checks it.
    void CallAfter(Action callThis, float delayTime, std::optional<int> tag = std::nullopt);
    // Cancels the pending call under `tag`, if any.
    void StopCall(int tag);
    bool HasPendingCall(int tag) const;

protected:
    void Awake() override;
    void Start() override;

private:
    DelayedCalls activeCoroutines{*this};
};
