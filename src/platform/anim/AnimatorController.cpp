/*
 * Turns controller JSON into an AnimatorController whose states, parameters and transitions refer
 * to each other by index. FromJson reads the declared parameters first and then hands each layer
 * to ControllerReader, which resolves names against what has been read so far. That order matters:
 * conditions need their parameters, and transitions need all states of their layer. Bad data
 * throws InvalidDataError with the path in its message, and the half-built controller is dropped.
 * RegisterKind connects this reader to the resource system.
 */
#include "platform/anim/AnimatorController.h"

#include "platform/anim/AnimJson.h"
#include "platform/anim/AnimationClip.h"
#include "platform/core/GameError.h"
#include "platform/resources/Resources.h"
#include <algorithm>
#include <nlohmann/json.hpp>

namespace {

AnimatorParameterType ParseType(const std::string& text, const std::string& where) {
    if (text == "Trigger") return AnimatorParameterType::Trigger;
    if (text == "Bool") return AnimatorParameterType::Bool;
    if (text == "Int") return AnimatorParameterType::Int;
    if (text == "Float") return AnimatorParameterType::Float;
    throw InvalidDataError(where + ": unknown parameter type \"" + text + "\"");
}

AnimatorConditionMode ParseMode(const std::string& text, const std::string& where) {
    static const std::pair<const char*, AnimatorConditionMode> MODES[] = {
        {"If", AnimatorConditionMode::If},           {"IfNot", AnimatorConditionMode::IfNot},
        {"Equals", AnimatorConditionMode::Equals},   {"NotEqual", AnimatorConditionMode::NotEqual},
        {"Greater", AnimatorConditionMode::Greater}, {"Less", AnimatorConditionMode::Less}};
    for (const auto& [name, mode] : MODES)
        if (text == name) return mode;
    throw InvalidDataError(where + ": unknown condition \"" + text + "\"");
}

// Adds to the controller it is given by reference, which must outlive it. Layers have to be read
// in file order, since their position is their index.
class ControllerReader {
public:
    ControllerReader(AnimatorController& c, std::string path) : c(c), path(std::move(path)) {}

    // Finds a parameter or adds it with a default of 0, so a trigger named only by a state needs
    // no declaration. Using one name with two types is an error.
    int Parameter(const std::string& name, AnimatorParameterType type) {
        int i = c.FindParameter(name);
        if (i < 0) {
            c.parameters.push_back({name, type, 0});
            return static_cast<int>(c.parameters.size()) - 1;
        }
        if (c.parameters[i].type != type)
            throw InvalidDataError(path + ": parameter \"" + name + "\" is used as two types");
        return i;
    }

    int StateIndex(int layer, const std::string& name, const std::string& where) const {
        // The name is reserved and wins over a state that bears it. Callers that need a real state
        // have to reject this result themselves.
        if (name == "Any") return AnimatorController::ANY_STATE;
        const int s = c.FindState(layer, name);
        if (s < 0) throw InvalidDataError(where + ": no state \"" + name + "\"");
        return s;
    }

    AnimatorController::Condition ReadCondition(const nlohmann::json& j, const std::string& where) {
        // ["Name", "Mode", threshold]
        if (!j.is_array() || j.size() < 2 || !j[0].is_string() || !j[1].is_string())
            throw InvalidDataError(where + ": a condition is [\"parameter\", \"mode\", threshold]");
        const std::string name = j[0].get<std::string>();
        // Unlike Parameter this adds nothing, as a condition does not tell the type. The name must
        // have been declared or introduced by a trigger shorthand read earlier.
        const int p = c.FindParameter(name);
        if (p < 0) throw InvalidDataError(where + ": unknown parameter \"" + name + "\"");
        AnimatorController::Condition cond{p, ParseMode(j[1].get<std::string>(), where), 0};
        // The threshold may be left out and is then 0: ["Speed", "Greater", 0.1] holds above 0.1,
        // and ["Speed", "Greater"] above 0.
        if (j.size() > 2) {
            if (!j[2].is_number()) throw InvalidDataError(where + ": a threshold must be a number");
            cond.threshold = j[2].get<float>();
        }
        return cond;
    }

    AnimatorController::Transition ReadTransition(int layer, const nlohmann::json& t, int from,
                                                  const std::string& where) {
        AnimatorController::Transition tr;
        tr.from = from;
        tr.to = StateIndex(layer, anim_json::Text(t, "to", where), where);
        if (tr.to == AnimatorController::ANY_STATE)
            throw InvalidDataError(where + ": a transition cannot go to \"Any\"");
        // Without a fade time the blend takes 0.2 seconds; zero or a negative number gives an
        // immediate cut.
        tr.duration = std::max(0.0f, anim_json::Number(t, "fade", 0.2f, where));
        if (t.contains("exitTime")) {
            tr.hasExitTime = true;
            tr.exitTime = anim_json::Number(t, "exitTime", 1, where);
        }
        tr.canTransitionToSelf = t.value("canTransitionToSelf", false);
        if (t.contains("conditions"))
            for (const auto& cj : t["conditions"])
                tr.conditions.push_back(ReadCondition(cj, where));
        // With neither, the transition would hold in every step and leave its state at once.
        if (!tr.hasExitTime && tr.conditions.empty())
            throw InvalidDataError(where + ": a transition needs a condition or an exit time");
        return tr;
    }

    void ReadLayer(const nlohmann::json& lj) {
        AnimatorController::Layer layer;
        layer.name = lj.value("name", "Layer " + std::to_string(c.layers.size()));
        const std::string where = path + ": layer \"" + layer.name + "\"";
        // The layer is not in the list yet, so an empty list means this is the first one. Further
        // layers have no effect on the pose until given a weight.
        layer.defaultWeight = anim_json::Number(lj, "weight", c.layers.empty() ? 1.0f : 0.0f, where);
        if (lj.contains("mask"))
            for (const auto& m : lj["mask"]) {
                if (!m.is_string()) throw InvalidDataError(where + ": a mask lists bone names");
                layer.mask.push_back(m.get<std::string>());
            }
        if (!lj.contains("states") || !lj["states"].is_array() || lj["states"].empty())
            throw InvalidDataError(where + ": needs a non-empty \"states\" array");
        for (const auto& sj : lj["states"]) {
            AnimatorController::State s;
            s.name = anim_json::Text(sj, "name", where);
            // States are looked up by name and the first match wins, so a second one of the same
            // name could not be reached.
            for (const auto& other : layer.states)
                if (other.name == s.name) throw InvalidDataError(where + ": state \"" + s.name + "\" appears twice");
            // A missing or null clip is allowed and makes a state that moves no bones.
            if (sj.contains("clip") && !sj["clip"].is_null())
                s.clip = Resources::Instance().Load<AnimationClip>(anim_json::Text(sj, "clip", where));
            s.speed = anim_json::Number(sj, "speed", 1, where);
            layer.states.push_back(std::move(s));
        }
        // The layer goes in before its transitions are read because StateIndex searches the
        // controller's own layers. The local one is moved from here, so the rest of the method
        // works on L.
        c.layers.push_back(std::move(layer));
        const int li = static_cast<int>(c.layers.size()) - 1;
        AnimatorController::Layer& L = c.layers.back();
        L.defaultState = lj.contains("default") ? StateIndex(li, anim_json::Text(lj, "default", where), where) : 0;
        // An unknown name has already thrown, so a negative index here can only come from "Any".
        if (L.defaultState < 0) throw InvalidDataError(where + ": the default state cannot be \"Any\"");

        // Shorthand transitions, then the explicit ones; any-state transitions go first.
        std::vector<AnimatorController::Transition> any, fromState;
        // A second pass over the states, so that "next" can name one that comes later in the file.
        // Index si matches in both because the first pass added one state per entry.
        for (size_t si = 0; si < lj["states"].size(); ++si) {
            const auto& sj = lj["states"][si];
            const std::string sw = where + ": state \"" + L.states[si].name + "\"";
            if (sj.contains("trigger")) {
                AnimatorController::Transition tr;
                tr.to = static_cast<int>(si);
                // The trigger shorthand makes a transition into this state from wherever the layer
                // is, taken when the trigger is set.
                tr.conditions.push_back({Parameter(anim_json::Text(sj, "trigger", sw), AnimatorParameterType::Trigger),
                                         AnimatorConditionMode::If, 0});
                tr.duration = std::max(0.0f, anim_json::Number(sj, "fade", 0.2f, sw));
                tr.canTransitionToSelf = sj.value("canTransitionToSelf", false);
                any.push_back(tr);
            }
            if (sj.contains("next")) fromState.push_back(ReadTransition(li, sj["next"], static_cast<int>(si), sw));
        }
        if (lj.contains("transitions"))
            for (const auto& tj : lj["transitions"]) {
                const int from = StateIndex(li, anim_json::Text(tj, "from", where), where);
                (from == AnimatorController::ANY_STATE ? any : fromState)
                    .push_back(ReadTransition(li, tj, from, where));
            }
        // The animator takes the first transition that holds, so this order is a priority.
        // Any-state transitions A and B with state transitions C and D end up as A, B, C, D, and A
        // wins whenever several hold.
        L.transitions = std::move(any);
        L.transitions.insert(L.transitions.end(), fromState.begin(), fromState.end());
    }

private:
    AnimatorController& c;
    std::string path;
};

} // namespace

int AnimatorController::FindParameter(std::string_view parameterName) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == parameterName) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindState(int layer, std::string_view stateName) const {
    // An index out of range counts as not found, so callers may pass a layer number unchecked.
    if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
    const auto& states = layers[layer].states;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const nlohmann::json& j, const std::string& path) {
    anim_json::RequireKind(j, "AnimatorController", path);
    auto c = std::make_shared<AnimatorController>();
    c->name = j.value("name", path);
    ControllerReader reader(*c, path);
    // Read before the layers so that the declared types stand when a trigger shorthand is checked
    // against them.
    if (j.contains("parameters"))
        for (const auto& p : j["parameters"]) {
            const std::string name = anim_json::Text(p, "name", path);
            const int i = reader.Parameter(name, ParseType(anim_json::Text(p, "type", path), path));
            // A name declared twice with the same type keeps one entry, and the later default
            // replaces the earlier.
            c->parameters[i].defaultValue = anim_json::Number(p, "default", 0, path);
        }
    if (!j.contains("layers") || !j["layers"].is_array() || j["layers"].empty())
        throw InvalidDataError(path + ": needs a non-empty \"layers\" array");
    for (const auto& l : j["layers"])
        reader.ReadLayer(l);
    return c;
}

void AnimatorController::RegisterKind() {
    // The file is where the JSON is read from, while the path serves as the fallback name and in
    // error messages.
    Resources::Instance().RegisterKind<AnimatorController>(
        "animator controller", {".json"}, [](const std::filesystem::path& file, const std::string& path) {
            return FromJson(anim_json::ReadFile(file, path), path);
        });
}
