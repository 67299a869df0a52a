/*
 * Tests the conversion of typed frequency text. convert_rev_frq and convert_send_frq each write
 * their result into their own globals, a whole-MHz part and a four-digit fraction.
 * format_frequency turns those two values back into the fixed "ddd.dddd" text, and
 * is_valid_frequency checks their range.
 */
#include "tables/frequency.h"

#include <gtest/gtest.h>

namespace eep {
namespace {

struct conversion_case {
    const char* typed;
    const char* canonical;  // nullptr when the text is rejected
};

// Padding is only accepted when the value still fits. "000000145.6789" gives 145.6789, but "1000"
// has four integer digits and is rejected. Empty text and a lone dot both give zero.
const conversion_case conversion_cases[] = {
    {"7.1", "007.1000"},
    {"12.5", "012.5000"},
    {"7", "007.0000"},
    {"7.", "007.0000"},
    {".5", "000.5000"},
    {"", "000.0000"},
    {".", "000.0000"},
    {"999.9999", "999.9999"},
    {"0999.9999", "999.9999"},
    {"000000145.6789", "145.6789"},
    {"100", "100.0000"},
    {"1000", nullptr},
    {"1000.0", nullptr},
    {"9999", nullptr},
    {"7.12345", nullptr},
    {"7.1.2", nullptr},
    {" 7.1", nullptr},
    {"7.1 ", nullptr},
    {"-7.1", nullptr},
    {"7,1", nullptr},
    {"7a", nullptr},
    {"7.1a", nullptr},
};

TEST(FrequencyConversion, AcceptsTheLooseFormAndRejectsEverythingElse) {
    for (const conversion_case& c : conversion_cases) {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        int accepted = convert_rev_frq(c.typed);
        EXPECT_EQ(accepted, c.canonical != nullptr ? 1 : 0);
        if (accepted) {
            // Reads back the globals that the convert_rev_frq call above has just set.
            EXPECT_EQ(format_frequency(rev_fmhz, rev_fkhz), c.canonical);
            EXPECT_EQ(is_valid_frequency(rev_fmhz, rev_fkhz), 1);
        }
    }
}

TEST(FrequencyConversion, EachSideKeepsItsOwnResult) {
    ASSERT_EQ(convert_rev_frq("7.1"), 1);
    ASSERT_EQ(convert_send_frq("145.6789"), 1);
    EXPECT_EQ(rev_fmhz, 7u);
    EXPECT_EQ(rev_fkhz, 1000u);
    EXPECT_EQ(send_fmhz, 145u);
    EXPECT_EQ(send_fkhz, 6789u);
}

TEST(FrequencyRule, LimitsAreInclusive) {
    EXPECT_EQ(is_valid_frequency(0, 0), 1);
    EXPECT_EQ(is_valid_frequency(999, 9999), 1);
    EXPECT_EQ(is_valid_frequency(1000, 0), 0);
    // A fraction of 10000 is rejected, so the fraction field holds four decimal digits, at most
    // 9999.
    EXPECT_EQ(is_valid_frequency(0, 10000), 0);
}

}  // namespace
}  // namespace eep
