#pragma once
// Colours written as HTML codes: a hash sign and hexadecimal digits, two a channel (#RRGGBB,
// #RRGGBBAA) or, in the short forms, one a channel that counts twice (#RGB, #RGBA: #F80 is
// #FF8800). Designers and gameplay code give text colours in every form; asset files (templates,
// materials, rich-text tags) in the long forms only. The one reader of such codes in the game.
#include <glm/glm.hpp>
#include <string_view>

class HtmlColor {
public:
    enum class Forms { LongOnly, LongAndShort };

    // The value a code that cannot be read gives: opaque white, so a label stays readable.
    static constexpr glm::vec4 FAILURE_VALUE{1.0f, 1.0f, 1.0f, 1.0f};

    // True and the colour (alpha 1 when the code has none) for a valid code; false and
    // FAILURE_VALUE otherwise.
    static bool TryParse(std::string_view code, glm::vec4& colour, Forms forms = Forms::LongAndShort);
};
