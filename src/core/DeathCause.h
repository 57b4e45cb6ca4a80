#pragma once
// Why the thief died; the trace's `death` event names it.
enum class DeathCause { Trap, HitPoints, Fall };

inline const char* DeathCauseName(DeathCause cause) {
    switch (cause) {
    case DeathCause::Trap: return "trap";
    case DeathCause::HitPoints: return "hp";
    case DeathCause::Fall: return "fall";
    }
    return "hp";
}
