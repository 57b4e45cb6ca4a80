// Numbers as the UI shows them: "n0" with "," between thousands, and multipliers as "x2".
#include "platform/core/NumberFormat.h"
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <regex>

namespace {

// Table-driven checks of how NumberFormat turns doubles and multipliers into display text. Each
// Grouping row pairs a value with its expected whole-number text and feeds one parameterised run.
// Separate tests then push extreme values through several decimal counts, checking shape rather
// than exact digits, and cover the multiplier form.
struct Grouping {
    double value;
    const char* shown;
};

class UiNumberFormat : public ::testing::TestWithParam<Grouping> {};

TEST_P(UiNumberFormat, WholeNumbersAreGroupedByThousands) {
    EXPECT_EQ(NumberFormat::Grouped(GetParam().value, 0), GetParam().shown);
}

// Rounding comes before grouping: 999.5 becomes 1000 and so gains a comma, while -0.4 rounds to
// zero and must lose its minus sign.
INSTANTIATE_TEST_SUITE_P(N0, UiNumberFormat,
                         ::testing::Values(Grouping{0, "0"}, Grouping{999, "999"}, Grouping{1000, "1,000"},
                                           Grouping{10000, "10,000"}, Grouping{1234567, "1,234,567"},
                                           Grouping{-1, "-1"}, Grouping{-999, "-999"}, Grouping{-1000, "-1,000"},
                                           Grouping{-10000, "-10,000"}, Grouping{999.5, "1,000"}, Grouping{-0.4, "0"},
                                           // Beyond 64 bits the digits still show, grouped.
                                           Grouping{1e20, "100,000,000,000,000,000,000"},
                                           Grouping{-3e18, "-3,000,000,000,000,000,000"}));

TEST(UiNumberFormatLimits, AnyDoubleFormatsWithoutOverflow) {
    for (const double v : {1e184, -1e300, 1.7976931348623157e308, std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), std::nan("")}) {
        for (const int decimals : {0, 2, 9}) {
            const std::string text = NumberFormat::Grouped(v, decimals);
            ASSERT_FALSE(text.empty());
            if (std::isnan(v)) {
                // NaN shows as zero with the requested decimals, so 2 gives "0.00".
                EXPECT_EQ(text, decimals == 0 ? "0" : "0." + std::string(decimals, '0'));
                continue;
            }
            EXPECT_EQ(text[0] == '-', v < 0) << text;
            // Infinities go through this check too, so they must also come out as grouped digits,
            // not as a word.
            EXPECT_TRUE(std::regex_match(text, std::regex(R"(-?\d{1,3}(,\d{3})*(\.\d+)?)"))) << text;
        }
    }
}

TEST(UiMultiplierFormat, WholeMultipliersHaveNoDecimals) {
    EXPECT_EQ(NumberFormat::Multiplier(2), "x2");
    EXPECT_EQ(NumberFormat::Multiplier(5), "x5");
    // The fraction stays when there is one, without trailing zeros.
    EXPECT_EQ(NumberFormat::Multiplier(1.5f), "x1.5");
    EXPECT_EQ(NumberFormat::Multiplier(10), "x10");
}

} // namespace
