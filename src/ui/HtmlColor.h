#pragma once
// Colours written as HTML codes: a hash sign and 3, 4, 6 or 8 hexadecimal digits
// (#RGB, #RGBA, #RRGGBB, #RRGGBBAA), as designers and gameplay code give text colours.
#include <glm/glm.hpp>
#include <string_view>

class HtmlColor {
public:
    // The value a code that cannot be read gives: opaque white, so a label stays readable.
    static constexpr glm::vec4 FAILURE_VALUE{1.0f, 1.0f, 1.0f, 1.0f};

    // True and the colour (alpha 1 when the code has none) for a valid code; false and
    // FAILURE_VALUE otherwise.
    static bool TryParse(std::string_view code, glm::vec4& colour);
};
