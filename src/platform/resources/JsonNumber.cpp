/*
 * Converts JSON numbers by way of double, so that the range is checked before the narrowing cast,
 * which is undefined for a value out of range.
 */
#include "platform/resources/JsonNumber.h"

#include "platform/core/GameError.h"
#include <cfloat>
#include <cmath>
#include <nlohmann/json.hpp>

namespace JsonNumber {

namespace {
double Number(const nlohmann::json& j, const std::string& where) {
    if (!j.is_number()) throw InvalidDataError(where + ": expected a number");
    // Whole numbers come as 64-bit integers and convert to double exactly enough to be bounded.
    return j.get<double>();
}
} // namespace

float Float(const nlohmann::json& j, const std::string& where) {
    const double v = Number(j, where);
    // FLT_MAX is about 3.4e38, so 1e39 is refused although a double holds it.
    if (!std::isfinite(v) || std::fabs(v) > FLT_MAX)
        throw InvalidDataError(where + ": " + j.dump() + " is out of range");
    return static_cast<float>(v);
}

int Int(const nlohmann::json& j, const std::string& where, int min, int max) {
    // Truncates before the check: with min 0, -0.5 becomes zero and passes, while -1 throws.
    const double v = std::trunc(Number(j, where));
    // Written as a negated "in range" so that NaN, which fails both comparisons, is refused too.
    if (!(v >= min && v <= max))
        throw InvalidDataError(where + ": " + j.dump() + " is out of range (" + std::to_string(min) + " to " +
                               std::to_string(max) + ")");
    return static_cast<int>(v);
}

} // namespace JsonNumber
