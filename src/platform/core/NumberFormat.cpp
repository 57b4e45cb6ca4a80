#include "platform/core/NumberFormat.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

namespace {
// Below this the whole part and nine decimals fit 64 bits; above it no fraction is left to show.
constexpr double EXACT_WHOLE_LIMIT = 1e15;

// The digits of a whole number of any size a double holds, with no decimal point to localise.
std::string WholeDigits(double whole) {
    char buf[320];
    std::snprintf(buf, sizeof buf, "%.0f", whole);
    return buf;
}
} // namespace

std::string NumberFormat::Grouped(double value, int decimals) {
    if (decimals < 0) decimals = 0;
    if (decimals > 9) decimals = 9;
    // Nothing sensible to show for a value that is no number.
    if (std::isnan(value)) value = 0;
    if (std::isinf(value)) value = value > 0 ? DBL_MAX : -DBL_MAX;
    const bool negative = value < 0;
    const double scale = std::pow(10.0, decimals);
    std::string digits;
    unsigned long long whole = 0, fraction = 0;
    if (std::fabs(value) < EXACT_WHOLE_LIMIT) {
        // Round half away from zero, as players expect.
        const double scaled = std::floor(std::fabs(value) * scale + 0.5);
        whole = static_cast<unsigned long long>(scaled / scale);
        fraction = static_cast<unsigned long long>(scaled - static_cast<double>(whole) * scale + 0.5);
        digits = std::to_string(whole);
    } else {
        digits = WholeDigits(std::floor(std::fabs(value) + 0.5));
        whole = 1; // not zero
    }
    std::string grouped;
    const int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        grouped += digits[i];
        const int left = n - 1 - i;
        if (left > 0 && left % 3 == 0) grouped += ',';
    }
    if (decimals > 0) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%0*llu", decimals, fraction);
        grouped += '.';
        grouped += buf;
    }
    const bool isZero = whole == 0 && fraction == 0;
    return (negative && !isZero ? "-" : "") + grouped;
}

std::string NumberFormat::Plain(long long value) {
    return std::to_string(value);
}

std::string NumberFormat::Multiplier(float value) {
    const double rounded = std::round(value * 10.0) / 10.0;
    if (std::fabs(rounded - std::round(rounded)) < 1e-6)
        return "x" + std::to_string(static_cast<long long>(std::llround(rounded)));
    char buf[32];
    std::snprintf(buf, sizeof buf, "x%.1f", rounded);
    return buf;
}
