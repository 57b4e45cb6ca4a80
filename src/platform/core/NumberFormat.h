#pragma once
// Numbers shown to the player, in one fixed format whatever the machine's locale:
// "," between thousands, "." before decimals.
#include <string>

namespace NumberFormat {
// Digit grouping with exactly `decimals` decimals, rounded: Grouped(10000, 0) is "10,000".
std::string Grouped(double value, int decimals = 0);
// Plain decimal of an integer, no grouping: "-12".
std::string Plain(long long value);
// "x" and the multiplier, no decimals when whole, one otherwise: "x2", "x1.5".
std::string Multiplier(float value);
} // namespace NumberFormat
