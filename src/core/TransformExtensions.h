#pragma once
// Searches below a scene object, depth-first (a child's own descendants before the next child),
// and number texts for labels. The object searched from is never tested itself.
#include <string>
#include <vector>

class GameObject;

struct TransformExtensions {
    static GameObject* FindObjectWithName(const GameObject& parent, const std::string& name);
    static GameObject* FindObjectWithTag(const GameObject& parent, const std::string& tag);
    static std::vector<GameObject*> FindObjectsWithTag(const GameObject& parent, const std::string& tag);
    // True when the value minus its integer part (toward zero) is not above 0.
    static bool IsInt(float value);
    // With a fraction: grouped digits and `decimalCount` decimals ("1.5"); whole: plain ("2").
    static std::string FormattedText(float value, int decimalCount);
};
