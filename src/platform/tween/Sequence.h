#pragma once
// A tween made of tweens placed on one timeline. Made by Tweens::NewSequence(); the tweens put
// into it stop running on their own and play when the sequence's time reaches them:
//
//   Sequence s = Tweens::NewSequence();
//   s.Append(Tweens::Scale(label, 1.0f, 0.5f).From(1.5f)).Join(fadeIn).AppendInterval(1.0f);
//   s.SetId("popTextSeq");
//
// The sequence's own loops, ease, id, target and callbacks work as for any tween. A tween can be
// in one sequence only, and endless loops inside a sequence play once. Callbacks placed on the
// timeline run when the sequence's time passes them going forward.
#include "platform/tween/Tween.h"

class Sequence : public Tween {
public:
    Sequence() = default;

    // After everything already in the sequence.
    Sequence& Append(const Tween& tween);
    // At the same time as the tween appended or inserted last.
    Sequence& Join(const Tween& tween);
    // At a time of the sequence's own timeline.
    Sequence& Insert(float atSeconds, const Tween& tween);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float atSeconds, std::function<void()> fn);
    Sequence& AppendInterval(float seconds);
    // Shifts everything in the sequence later by `seconds`.
    Sequence& PrependInterval(float seconds);

private:
    friend class TweenCore;
    Sequence(std::weak_ptr<TweenCore> core, uint32_t index, uint32_t generation)
        : Tween(std::move(core), index, generation) {}
};
