/*
 * Reads a hash-prefixed hex code into colour channels from 0 to 1, checking length and digits
 * before it converts anything.
 */
#include "platform/core/HtmlColor.h"

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

bool HtmlColor::TryParse(std::string_view code, glm::vec4& colour, Forms forms) {
    // Set first, so that every early return leaves the failure colour behind.
    colour = FAILURE_VALUE;
    if (code.empty() || code.front() != '#') return false;
    const std::string_view digits = code.substr(1);
    const size_t n = digits.size();
    const bool shortForm = n == 3 || n == 4;
    if (n != 6 && n != 8 && !(shortForm && forms == Forms::LongAndShort)) return false;
    for (char c : digits)
        if (HexDigit(c) < 0) return false;
    // Short forms repeat each digit: #F80 is #FF8800.
    const size_t channels = shortForm ? n : n / 2;
    // Starting from ones leaves alpha at 1 when the code has only three channels.
    glm::vec4 parsed(1.0f);
    for (size_t i = 0; i < channels; ++i) {
        // Times 17 repeats a digit: 8 gives 136, which is 0x88.
        const int value =
            shortForm ? HexDigit(digits[i]) * 17 : HexDigit(digits[2 * i]) * 16 + HexDigit(digits[2 * i + 1]);
        parsed[static_cast<int>(i)] = static_cast<float>(value) / 255.0f;
    }
    colour = parsed;
    return true;
}
