#pragma once
// A keyframed animation: per bone, rotations relative to the bone's rest pose (and for the hips
// an offset from their rest position), plus events that call a named method with an integer.
// Keys are interpolated with a Catmull-Rom spline, so a few keys a cycle give smooth motion.
// In a looping clip the last key repeats the first, and the spline wraps around the seam.
//
//   {"kind": "AnimationClip", "name": "Running", "length": 0.66, "loop": true,
//    "curves": [{"bone": "LeftUpperLeg", "times": [0, 0.33, 0.66], "rotations": [[-40,0,0], [35,0,0], [-40,0,0]]},
//               {"bone": "Hips", "times": [...], "positions": [[0,0.03,0], ...]}],
//    "events": [{"time": 0.0, "function": "FeetTouch", "int": 1}]}
// Rotations are Euler degrees in the scene's convention (z, then x, then y).
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

class AnimationClip {
public:
    struct RotationCurve {
        std::string bone;
        std::vector<float> times;
        std::vector<glm::quat> values;
    };
    struct PositionCurve {
        std::string bone;
        std::vector<float> times;
        std::vector<glm::vec3> values;
    };
    struct Event {
        float time = 0;
        std::string function;
        int intParameter = 0;
    };

    std::string name;
    float length = 1;
    bool loop = false;
    std::vector<RotationCurve> rotations;
    std::vector<PositionCurve> positions;
    std::vector<Event> events; // sorted by time

    glm::quat SampleRotation(size_t curve, float time) const;
    glm::vec3 SamplePosition(size_t curve, float time) const;
    // The same, starting the key search from `key` (the key found last time, kept by the caller
    // per curve): time mostly moves on by a little, so the key is mostly the same or the next.
    glm::quat SampleRotation(size_t curve, float time, uint32_t& key) const;
    glm::vec3 SamplePosition(size_t curve, float time, uint32_t& key) const;
    // The clip's own time for a time since the state began: wrapped for loops, held at the end otherwise.
    float LocalTime(float elapsed) const;

    static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& json, const std::string& path);
    static void RegisterKind();
};
