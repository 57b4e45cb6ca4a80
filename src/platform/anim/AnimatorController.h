#pragma once
// An animation state machine as asset data: parameters (triggers, bools, integers, floats),
// layers with a weight and a bone mask, states playing clips, and transitions with conditions,
// an optional exit time and a cross-fade.
//
//   {"kind": "AnimatorController", "name": "Pedestrian",
//    "parameters": [{"name": "Sitting", "type": "Bool"}],
//    "layers": [{"name": "Base", "weight": 1, "default": "Idle",
//      "states": [{"name": "Idle", "clip": "Animations/Clips/Idle", "trigger": "Idle", "fade": 0.2},
//                 {"name": "Stumble", "clip": "Animations/Clips/Stumble", "trigger": "Stumble",
//                  "next": {"to": "Running", "exitTime": 0.9, "fade": 0.2}}],
//      "transitions": [{"from": "Any", "to": "Idle", "conditions": [["Sitting", "IfNot"]], "fade": 0.3}]},
//     {"name": "LeftHand", "weight": 0, "mask": ["LeftShoulder"], "default": "Empty", "states": [...]}]}
//
// A state's "trigger" is shorthand for a transition from any state on that trigger (declared
// as a trigger parameter by itself); "next" for a transition out once the clip has played.
// A mask names bones whose whole sub-chains the layer drives; no mask means every bone.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

class AnimationClip;

enum class AnimatorParameterType { Trigger, Bool, Int, Float };
enum class AnimatorConditionMode { If, IfNot, Equals, NotEqual, Greater, Less };

class AnimatorController {
public:
    static constexpr int ANY_STATE = -1;

    struct Parameter {
        std::string name;
        AnimatorParameterType type = AnimatorParameterType::Trigger;
        float defaultValue = 0;
    };
    struct Condition {
        int parameter = 0;
        AnimatorConditionMode mode = AnimatorConditionMode::If;
        float threshold = 0;
    };
    struct Transition {
        int from = ANY_STATE;
        int to = 0;
        std::vector<Condition> conditions;
        float duration = 0.2f; // cross-fade in seconds
        bool hasExitTime = false;
        float exitTime = 1; // normalised time of the source state
        bool canTransitionToSelf = false;
    };
    struct State {
        std::string name;
        std::shared_ptr<AnimationClip> clip; // none: the layer adds nothing while in this state
        float speed = 1;
    };
    struct Layer {
        std::string name;
        float defaultWeight = 1;
        std::vector<std::string> mask;
        std::vector<State> states;
        std::vector<Transition> transitions; // any-state transitions are tried first, in order
        int defaultState = 0;
    };

    std::string name;
    std::vector<Parameter> parameters;
    std::vector<Layer> layers;

    int FindParameter(std::string_view parameterName) const;
    int FindState(int layer, std::string_view stateName) const;

    static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& json, const std::string& path);
    static void RegisterKind();
};
