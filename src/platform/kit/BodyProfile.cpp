/*
 * Supplies the measures of two body presets and blends between neighbouring torso sections. Each
 * preset is built on first use and then shared by reference, so callers see the same object every
 * time.
 */
#include "platform/kit/BodyProfile.h"

#include "platform/core/GameError.h"
#include <algorithm>

BodyProfile::TorsoLevel BodyProfile::TorsoAt(float dy) const {
    // Outside the listed heights the end section is returned whole, with its own dy rather than
    // the one asked for. The list must not be empty and must ascend in dy.
    if (dy <= torso.front().dy) return torso.front();
    if (dy >= torso.back().dy) return torso.back();
    for (size_t i = 0; i + 1 < torso.size(); ++i) {
        const TorsoLevel& a = torso[i];
        const TorsoLevel& b = torso[i + 1];
        if (dy > b.dy) continue;
        // Here a.dy < dy <= b.dy, so the divisor is above zero. For Male at dy 0.07, between 0.03
        // and 0.11, t is 0.5 and rx comes to 0.1485.
        const float t = (dy - a.dy) / (b.dy - a.dy);
        return {dy, a.rx + (b.rx - a.rx) * t, a.rz + (b.rz - a.rz) * t, a.dz + (b.dz - a.dz) * t,
                a.fat + (b.fat - a.fat) * t};
    }
    // With ascending levels the loop has returned by now, as dy lies below the last one.
    return torso.back();
}

const BodyProfile& BodyProfile::Male() {
    static const BodyProfile p = [] {
        BodyProfile b;
        // Each row is dy, rx, rz, dz, fat, ascending in dy as TorsoAt needs. Only the torso is set
        // here; the other measures keep the struct's defaults.
        b.torso = {{-0.15f, 0.06f, 0.055f, 0.0f, 0.01f},   {-0.11f, 0.128f, 0.092f, 0.0f, 0.02f},
                   {-0.05f, 0.155f, 0.104f, 0.0f, 0.03f},  {0.03f, 0.152f, 0.102f, 0.004f, 0.045f},
                   {0.11f, 0.145f, 0.1f, 0.01f, 0.065f},   {0.19f, 0.152f, 0.104f, 0.01f, 0.06f},
                   {0.27f, 0.166f, 0.11f, 0.006f, 0.04f},  {0.35f, 0.176f, 0.11f, 0.0f, 0.03f},
                   {0.42f, 0.17f, 0.095f, -0.005f, 0.02f}, {0.47f, 0.115f, 0.07f, -0.005f, 0.012f},
                   {0.50f, 0.055f, 0.05f, 0.0f, 0.008f}};
        return b;
    }();
    return p;
}

const BodyProfile& BodyProfile::Female() {
    static const BodyProfile p = [] {
        BodyProfile b;
        b.torso = {{-0.14f, 0.06f, 0.055f, 0.0f, 0.01f},      {-0.10f, 0.138f, 0.098f, -0.005f, 0.025f},
                   {-0.04f, 0.168f, 0.108f, -0.006f, 0.035f}, {0.04f, 0.152f, 0.098f, 0.0f, 0.04f},
                   {0.12f, 0.124f, 0.084f, 0.004f, 0.06f},    {0.20f, 0.13f, 0.088f, 0.006f, 0.05f},
                   {0.27f, 0.143f, 0.097f, 0.004f, 0.035f},   {0.33f, 0.15f, 0.098f, 0.0f, 0.025f},
                   {0.39f, 0.145f, 0.085f, -0.005f, 0.018f},  {0.43f, 0.1f, 0.065f, -0.005f, 0.01f},
                   {0.46f, 0.048f, 0.044f, 0.0f, 0.006f}};
        // Every other measure is replaced too, except limbFat, which keeps its default.
        b.slim = 0.02f;
        const float arm[5] = {0.047f, 0.043f, 0.035f, 0.037f, 0.03f};
        const float leg[5] = {0.094f, 0.08f, 0.054f, 0.056f, 0.037f};
        std::copy(arm, arm + 5, b.arm);
        std::copy(leg, leg + 5, b.leg);
        b.neckRadius = 0.043f;
        b.headCenter = {0, 0.115f, 0.01f};
        b.headRadii = {0.112f, 0.13f, 0.122f};
        b.handRadii = {0.031f, 0.052f, 0.04f};
        b.footLength = 0.19f;
        b.footWidth = 0.04f;
        b.breastOffset = {0.07f, 0.015f, 0};
        b.breastRadius = 0.085f;
        b.breastAmount = 0.065f;
        return b;
    }();
    return p;
}

const BodyProfile& BodyProfile::ByName(const std::string& name) {
    if (name == "male") return Male();
    if (name == "female") return Female();
    throw InvalidDataError("unknown body \"" + name + "\" (expected \"male\" or \"female\")");
}
