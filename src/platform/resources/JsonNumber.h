#pragma once
// Numbers read from asset files, checked before they are converted: a value the game cannot
// hold (beyond float range, not finite, or outside the field's bounds) is refused with an
// InvalidDataError that names the file and the field (`where`), never cast blindly.
#include <climits>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace JsonNumber {
// A number that fits a float (its magnitude below FLT_MAX).
float Float(const nlohmann::json& j, const std::string& where);
// A number whose whole part lies within [min, max]; the fraction is dropped.
int Int(const nlohmann::json& j, const std::string& where, int min = INT_MIN, int max = INT_MAX);
} // namespace JsonNumber
