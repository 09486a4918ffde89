/*
 * Checks how RememberId rewrites a comma-separated list of eight-digit IDs, newest first, and how
 * EightDigitId pads a number to that form. Each HistoryCase row goes through one parameterised
 * test that compares the whole resulting string, so order, separators and duplicates are all
 * covered at once.
 */
#include <cctype>
#include <string>

#include <gtest/gtest.h>

#include "capture/examination_id_history.h"

namespace {

// Ten entries: remembering an eleventh ID drops the last one, 00001000.
constexpr const char* kDefaultHistory =
    "00000111,00000222,00000333,00000444,00000555,00000666,00000777,00000888,00000999,00001000";

struct HistoryCase {
    const char* name;
    const char* history;
    const char* id;
    const char* expected;
};

class RememberIdTest : public ::testing::TestWithParam<HistoryCase> {};

TEST_P(RememberIdTest, UpdatesHistory) {
    const HistoryCase& c = GetParam();
    EXPECT_EQ(capture::RememberId(c.history, c.id), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RememberIdTest,
    ::testing::Values(
        HistoryCase{
            "a new ID goes first and the oldest falls off", kDefaultHistory, "00001234",
            "00001234,00000111,00000222,00000333,00000444,00000555,00000666,00000777,00000888,00000999"},
        HistoryCase{
            "a known ID moves to the front without a duplicate", kDefaultHistory, "00000555",
            "00000555,00000111,00000222,00000333,00000444,00000666,00000777,00000888,00000999,00001000"},
        HistoryCase{"the newest ID again leaves the history as it was", kDefaultHistory, "00000111",
                    kDefaultHistory},
        HistoryCase{
            "the oldest ID moves to the front", kDefaultHistory, "00001000",
            "00001000,00000111,00000222,00000333,00000444,00000555,00000666,00000777,00000888,00000999"},
        HistoryCase{"ID 0 is never remembered", kDefaultHistory, "00000000", kDefaultHistory},
        HistoryCase{"a short history grows", "00000111,00000222", "00000333", "00000333,00000111,00000222"}),
    [](const auto& testCase) {
        // GoogleTest takes only letters, digits and underscores in these names, and they must
        // differ within the suite, so two sentences may not differ in punctuation alone.
        std::string name = testCase.param.name;
        for (char& ch : name) {
            // The cast matters because std::isalnum is undefined for a negative char.
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

// 99999999 is the largest number that fits, so it gets no padding.
TEST(EightDigitIdTest, PadsWithZeros) {
    EXPECT_EQ(capture::EightDigitId(1234), "00001234");
    EXPECT_EQ(capture::EightDigitId(99999999), "99999999");
}

}  // namespace
