// HTML colour codes, the one reader of them: the short forms for text colours given in code,
// the long forms only for asset files.
#include "platform/core/HtmlColor.h"
#include <gtest/gtest.h>

namespace {

struct ColourCase {
    const char* code;
    bool valid;         // with the short forms
    bool validLongOnly; // in an asset file
    glm::vec4 colour;   // what a valid code reads as; white for one that cannot be read
};

class HtmlColorParse : public ::testing::TestWithParam<ColourCase> {};

TEST_P(HtmlColorParse, ReadsTheCodeOrGivesWhite) {
    const ColourCase c = GetParam();
    const struct {
        HtmlColor::Forms forms;
        bool valid;
    } readers[] = {{HtmlColor::Forms::LongAndShort, c.valid}, {HtmlColor::Forms::LongOnly, c.validLongOnly}};
    for (const auto& r : readers) {
        glm::vec4 out(0.5f);
        EXPECT_EQ(HtmlColor::TryParse(c.code, out, r.forms), r.valid) << c.code;
        const glm::vec4 expected = r.valid ? c.colour : HtmlColor::FAILURE_VALUE;
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(out[i], expected[i], 1e-4) << c.code << " channel " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, HtmlColorParse,
                         ::testing::Values(ColourCase{"#FFFFFF", true, true, {1, 1, 1, 1}},
                                           ColourCase{"#ff8000", true, true, {1, 128 / 255.0f, 0, 1}},
                                           ColourCase{"#00FF0080", true, true, {0, 1, 0, 128 / 255.0f}},
                                           ColourCase{"#F80", true, false, {1, 136 / 255.0f, 0, 1}},
                                           ColourCase{"#F808", true, false, {1, 136 / 255.0f, 0, 136 / 255.0f}},
                                           ColourCase{"FFFFFF", false, false, {}},
                                           ColourCase{"#12345", false, false, {}},
                                           ColourCase{"#GG0000", false, false, {}},
                                           ColourCase{"#FF00FG", false, false, {}},
                                           ColourCase{"#FF00FF0", false, false, {}}, ColourCase{"", false, false, {}},
                                           ColourCase{"#", false, false, {}}));

} // namespace
