// Numbers as the UI shows them: "n0" with "," between thousands, and multipliers as "x2".
#include "platform/core/NumberFormat.h"
#include <gtest/gtest.h>

namespace {

struct Grouping {
    double value;
    const char* shown;
};

class UiNumberFormat : public ::testing::TestWithParam<Grouping> {};

TEST_P(UiNumberFormat, WholeNumbersAreGroupedByThousands) {
    EXPECT_EQ(NumberFormat::Grouped(GetParam().value, 0), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(N0, UiNumberFormat,
                         ::testing::Values(Grouping{0, "0"}, Grouping{999, "999"}, Grouping{1000, "1,000"},
                                           Grouping{10000, "10,000"}, Grouping{1234567, "1,234,567"},
                                           Grouping{-1, "-1"}, Grouping{-999, "-999"}, Grouping{-1000, "-1,000"},
                                           Grouping{-10000, "-10,000"}, Grouping{999.5, "1,000"}, Grouping{-0.4, "0"}));

TEST(UiMultiplierFormat, WholeMultipliersHaveNoDecimals) {
    EXPECT_EQ(NumberFormat::Multiplier(2), "x2");
    EXPECT_EQ(NumberFormat::Multiplier(5), "x5");
    EXPECT_EQ(NumberFormat::Multiplier(1.5f), "x1.5");
    EXPECT_EQ(NumberFormat::Multiplier(10), "x10");
}

} // namespace
