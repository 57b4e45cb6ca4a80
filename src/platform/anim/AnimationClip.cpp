/*
 * Loads keyframed clips from JSON and samples their curves at a given time. FromJson rejects bad
 * key data up front, so the samplers can rely on times that are non-empty, strictly increasing and
 * matched by one value each. A sample runs through FindSegment, which picks four keys and a
 * fraction, and then CatmullRom; rotations are blended as four-component vectors and normalised
 * afterwards. The only state carried between samples is the key hint, which belongs to the caller.
 */
#include "platform/anim/AnimationClip.h"

#include "platform/anim/AnimJson.h"
#include "platform/core/GameError.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Transform.h"
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace {

// Keeps the length clear of zero, because LocalTime takes a remainder by it for looping clips.
constexpr float MIN_LENGTH = 1e-3f;

// Key indices around `time` and the fraction between keys i1 and i2, with neighbours i0 and i3
// for the spline; looping curves wrap past their repeated end key.
struct Segment {
    // Equal i1 and i2 mean that one key is held, and the samplers return its value without
    // blending.
    size_t i0, i1, i2, i3;
    float u;
};

// The first key after `time`, which lies strictly inside the keys. `hint` is the key found
// last time (0: none) and becomes the one found now; from a usable hint the keys are walked
// forward, else searched.
size_t KeyAfter(const std::vector<float>& times, float time, uint32_t& hint) {
    size_t i = hint;
    // Zero is ruled out before times[i - 1] is read. When time has jumped back, as when a loop
    // restarts, the key before the hint lies after it and the binary search takes over.
    if (i == 0 || i >= times.size() || times[i - 1] > time) {
        i = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin());
    } else {
        // Needs no bounds check because time lies before the last key. A time exactly on a key
        // moves past it, as upper_bound does: with keys 0, 0.33 and 0.66, time 0.33 gives index 2.
        while (times[i] <= time)
            ++i;
    }
    hint = static_cast<uint32_t>(i);
    return i;
}

Segment FindSegment(const std::vector<float>& times, float time, bool loop, uint32_t& hint) {
    const size_t n = times.size();
    // Outside the keys the nearest end value is held, which also covers a curve with a single key.
    if (n == 1 || time <= times.front()) return {0, 0, 0, std::min<size_t>(1, n - 1), 0.0f};
    if (time >= times.back()) return {n - 1, n - 1, n - 1, n - 1, 0.0f};
    const size_t i2 = KeyAfter(times, time, hint);
    const size_t i1 = i2 - 1;
    const float span = times[i2] - times[i1];
    const float u = span > 0 ? (time - times[i1]) / span : 0.0f;
    // The last key of a loop repeats the first, so the neighbour across the seam is n - 2 or 1,
    // not the repeated key. With keys 0, 0.33 and 0.66, time 0.1 gives i1 = 0, i2 = 1 and i0 = 1,
    // while time 0.5 gives i1 = 1, i2 = 2 and i3 = 1. Without a loop the end key stands in for its
    // missing neighbour.
    size_t i0 = i1 > 0 ? i1 - 1 : (loop && n > 2 ? n - 2 : i1);
    size_t i3 = i2 + 1 < n ? i2 + 1 : (loop && n > 2 ? 1 : i2);
    return {i0, i1, i2, i3, u};
}

// Passes through p1 at u = 0 and p2 at u = 1, but may overshoot between them: the values 0, 1, 1,
// 0 give 1.125 at u = 0.5.
template <class T> T CatmullRom(const T& p0, const T& p1, const T& p2, const T& p3, float u) {
    const float u2 = u * u, u3 = u2 * u;
    return 0.5f * ((2.0f * p1) + (-p0 + p2) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u2 +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * u3);
}

glm::vec4 AsVec4(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}

// Keeps neighbouring keys in the same hemisphere so the spline takes the short way round.
glm::vec4 Aligned(const glm::quat& q, const glm::vec4& reference) {
    glm::vec4 v = AsVec4(q);
    // A quaternion and its negative are the same rotation, so the flip changes the path of the
    // blend and not the key's pose.
    return glm::dot(v, reference) < 0 ? -v : v;
}

std::vector<float> ReadTimes(const nlohmann::json& c, float length, const std::string& where) {
    if (!c.contains("times") || !c["times"].is_array() || c["times"].empty())
        throw InvalidDataError(where + ": needs a non-empty \"times\" array");
    std::vector<float> times;
    for (const auto& t : c["times"]) {
        if (!t.is_number()) throw InvalidDataError(where + ": times must be numbers");
        const float v = t.get<float>();
        // FindSegment searches by order and divides by the gap between keys, so equal times are
        // refused as well.
        if (!times.empty() && v <= times.back()) throw InvalidDataError(where + ": times must increase");
        // The small margin lets a final key pass when rounding puts it just beyond the length.
        if (v < 0 || v > length + 1e-4f) throw InvalidDataError(where + ": a key lies outside the clip's length");
        times.push_back(v);
    }
    return times;
}

} // namespace

// For a length of 0.66, an elapsed time of 1.5 becomes about 0.18 when looping and 0.66 otherwise.
// A loop never returns the length itself: exactly 0.66 wraps to 0.
float AnimationClip::LocalTime(float elapsed) const {
    if (elapsed <= 0) return 0;
    if (!loop) return std::min(elapsed, length);
    return std::fmod(elapsed, length);
}

glm::quat AnimationClip::SampleRotation(size_t curve, float time) const {
    // A hint of 0 forces a fresh search, and the key found is thrown away.
    uint32_t anywhere = 0;
    return SampleRotation(curve, time, anywhere);
}

glm::vec3 AnimationClip::SamplePosition(size_t curve, float time) const {
    uint32_t anywhere = 0;
    return SamplePosition(curve, time, anywhere);
}

glm::quat AnimationClip::SampleRotation(size_t curve, float time, uint32_t& key) const {
    const RotationCurve& c = rotations[curve];
    const Segment s = FindSegment(c.times, time, loop, key);
    if (s.i1 == s.i2) return c.values[s.i1];
    const glm::vec4 p1 = AsVec4(c.values[s.i1]);
    const glm::vec4 p2 = Aligned(c.values[s.i2], p1);
    const glm::vec4 p0 = Aligned(c.values[s.i0], p1);
    // Aligned to p2 rather than p1, because p2 may itself have been flipped and p3 is its
    // neighbour.
    const glm::vec4 p3 = Aligned(c.values[s.i3], p2);
    // A blend of unit quaternions is generally not of unit length, so it is normalised before use
    // as a rotation. The glm constructor takes w first, whereas AsVec4 puts it last.
    const glm::vec4 v = glm::normalize(CatmullRom(p0, p1, p2, p3, s.u));
    return glm::quat(v.w, v.x, v.y, v.z);
}

glm::vec3 AnimationClip::SamplePosition(size_t curve, float time, uint32_t& key) const {
    const PositionCurve& c = positions[curve];
    const Segment s = FindSegment(c.times, time, loop, key);
    if (s.i1 == s.i2) return c.values[s.i1];
    return CatmullRom(c.values[s.i0], c.values[s.i1], c.values[s.i2], c.values[s.i3], s.u);
}

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const nlohmann::json& j, const std::string& path) {
    anim_json::RequireKind(j, "AnimationClip", path);
    auto clip = std::make_shared<AnimationClip>();
    clip->name = j.value("name", path);
    clip->length = anim_json::Number(j, "length", 1, path);
    if (clip->length < MIN_LENGTH) throw InvalidDataError(path + ": \"length\" must be positive");
    clip->loop = j.value("loop", false);
    if (j.contains("curves")) {
        if (!j["curves"].is_array()) throw InvalidDataError(path + ": \"curves\" must be an array");
        for (const auto& c : j["curves"]) {
            const std::string bone = anim_json::Text(c, "bone", path);
            const std::string where = path + ": curve of \"" + bone + "\"";
            const std::vector<float> times = ReadTimes(c, clip->length, where);
            const bool hasRot = c.contains("rotations"), hasPos = c.contains("positions");
            // Equal flags mean that both or neither were given; a bone that needs both takes two
            // curves.
            if (hasRot == hasPos) throw InvalidDataError(where + ": needs either \"rotations\" or \"positions\"");
            const auto& values = hasRot ? c["rotations"] : c["positions"];
            if (!values.is_array() || values.size() != times.size())
                throw InvalidDataError(where + ": needs one value for every time");
            if (hasRot) {
                RotationCurve curve{bone, times, {}};
                // Angles are converted once at load, so sampling works on quaternions alone.
                for (const auto& v : values)
                    curve.values.push_back(Transform::EulerToQuat(anim_json::Vec3Value(v, where)));
                clip->rotations.push_back(std::move(curve));
            } else {
                PositionCurve curve{bone, times, {}};
                for (const auto& v : values)
                    curve.values.push_back(anim_json::Vec3Value(v, where));
                clip->positions.push_back(std::move(curve));
            }
        }
    }
    if (j.contains("events")) {
        if (!j["events"].is_array()) throw InvalidDataError(path + ": \"events\" must be an array");
        for (const auto& e : j["events"]) {
            Event ev;
            ev.time = anim_json::Number(e, "time", 0, path);
            ev.function = anim_json::Text(e, "function", path);
            // Read as a float and cut toward zero, so 2.7 becomes 2.
            ev.intParameter = static_cast<int>(anim_json::Number(e, "int", 0, path));
            // Unlike curve keys, events get no margin beyond the length.
            if (ev.time < 0 || ev.time > clip->length)
                throw InvalidDataError(path + ": event \"" + ev.function + "\" lies outside the clip");
            clip->events.push_back(std::move(ev));
        }
        // The stable sort keeps events with the same time in file order.
        std::stable_sort(clip->events.begin(), clip->events.end(),
                         [](const Event& a, const Event& b) { return a.time < b.time; });
    }
    return clip;
}

void AnimationClip::RegisterKind() {
    Resources::Instance().RegisterKind<AnimationClip>("animation clip", {".json"},
                                                      [](const std::filesystem::path& file, const std::string& path) {
                                                          return FromJson(anim_json::ReadFile(file, path), path);
                                                      });
}
