/*
 * Runs LeadingNumber over a table of texts and compares the optional it returns, so that having no
 * number stays distinct from a number.
 */
#include "storage/leading_number.h"

#include <gtest/gtest.h>

namespace {

struct LeadingNumberCase {
    const char* sentence;
    std::string text;
    std::optional<int> expected;
};

TEST(LeadingNumber, ReadsLikePercentD) {
    const LeadingNumberCase cases[] = {
        {"leading zeros of an eight-digit ID", "00001234", 1234},
        {"digits followed by other text", "123x45", 123},
        {"leading blanks are skipped", "  42", 42},
        {"a sign is read", "-7", -7},
        {"no digit at all", "abc", std::nullopt},
        {"a sign alone", "-", std::nullopt},
        {"empty text", "", std::nullopt},
        {"the largest int", "2147483647", 2147483647},
        {"a number too large for an int", "99999999999", std::nullopt},
        {"a very long run of zeros is still small", "0000000000000000000000000000000000007", 7},
    };
    // What decides is the value, not the digit count: 99999999999 does not fit an int and gives
    // nothing, while the longer run of zeros before a 7 gives 7.
    for (const LeadingNumberCase& c : cases) {
        SCOPED_TRACE(c.sentence);
        EXPECT_EQ(storage::LeadingNumber(c.text), c.expected);
    }
}

}  // namespace
