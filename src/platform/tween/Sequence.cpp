/*
 * Places tweens, callbacks and gaps on a sequence's timeline through its handle. Each method
 * resolves the handle to a record and lets TweenCore change it; if that fails, the call does
 * nothing and still returns the handle, so a chain carries on.
 */
#include "platform/tween/Sequence.h"

#include "platform/tween/TweenCore.h"

Sequence& Sequence::Append(const Tween& tween) {
    // Filled by Resolve; holding it keeps the core alive while the record is in use.
    std::shared_ptr<TweenCore> hold;
    if (TweenRecord* r = TweenCore::Resolve(core, index, generation, hold))
        hold->AddToSequence(*r, index, r->duration, tween, false);
    return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
    std::shared_ptr<TweenCore> hold;
    // The time is only a placeholder here; the true flag asks for the previous tween's start
    // instead.
    if (TweenRecord* r = TweenCore::Resolve(core, index, generation, hold))
        hold->AddToSequence(*r, index, 0, tween, true);
    return *this;
}

Sequence& Sequence::Insert(float atSeconds, const Tween& tween) {
    std::shared_ptr<TweenCore> hold;
    if (TweenRecord* r = TweenCore::Resolve(core, index, generation, hold))
        hold->AddToSequence(*r, index, std::max(0.0f, atSeconds), tween, false);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    std::shared_ptr<TweenCore> hold;
    if (TweenRecord* r = TweenCore::Resolve(core, index, generation, hold))
        hold->AddCallback(*r, r->duration, std::move(fn));
    return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> fn) {
    std::shared_ptr<TweenCore> hold;
    if (TweenRecord* r = TweenCore::Resolve(core, index, generation, hold))
        hold->AddCallback(*r, std::max(0.0f, atSeconds), std::move(fn));
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    std::shared_ptr<TweenCore> hold;
    if (TweenRecord* r = TweenCore::Resolve(core, index, generation, hold)) hold->Extend(*r, seconds);
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    std::shared_ptr<TweenCore> hold;
    if (TweenRecord* r = TweenCore::Resolve(core, index, generation, hold)) hold->Prepend(*r, seconds);
    return *this;
}
