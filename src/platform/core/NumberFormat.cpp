#include "platform/core/NumberFormat.h"

#include <cmath>
#include <cstdio>

std::string NumberFormat::Grouped(double value, int decimals) {
    if (decimals < 0) decimals = 0;
    if (decimals > 9) decimals = 9;
    const bool negative = value < 0;
    const double scale = std::pow(10.0, decimals);
    // Round half away from zero, as players expect.
    const double scaled = std::floor(std::fabs(value) * scale + 0.5);
    const unsigned long long whole = static_cast<unsigned long long>(scaled / scale);
    const unsigned long long fraction = static_cast<unsigned long long>(scaled - static_cast<double>(whole) * scale + 0.5);

    std::string digits = std::to_string(whole);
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

std::string NumberFormat::Plain(long long value) { return std::to_string(value); }

std::string NumberFormat::Multiplier(float value) {
    const double rounded = std::round(value * 10.0) / 10.0;
    if (std::fabs(rounded - std::round(rounded)) < 1e-6) return "x" + std::to_string(static_cast<long long>(std::llround(rounded)));
    char buf[32];
    std::snprintf(buf, sizeof buf, "x%.1f", rounded);
    return buf;
}
