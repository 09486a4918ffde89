/*
 * Checks how text is cut into lines of limited length, with a flag on those that were cut. The
 * same table goes through a LineReader fed piece by piece and through ForEachLineOfText, and both
 * must give the same list of lines and flags. Further tests cover a handler that ends the reading
 * early and a file whose lines end near the edges of the reader's blocks.
 */
#include "storage/line_reader.h"

#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "temp_folder.h"

namespace {

using ReadLines = std::vector<std::pair<std::string, bool>>;  // line, overlong

// Collects what the handler gets when the text arrives in pieces of pieceSize bytes. The size must
// not be 0, or the loop would not advance. Each line is copied into a string, so the list does not
// depend on the reader's buffers.
ReadLines ReadText(std::string_view text, std::size_t maxLength, std::size_t pieceSize) {
    ReadLines lines;
    storage::LineReader reader(maxLength, [&](std::string_view line, bool overlong) {
        lines.emplace_back(std::string(line), overlong);
        return true;
    });
    for (std::size_t pos = 0; pos < text.size(); pos += pieceSize) reader.Feed(text.substr(pos, pieceSize));
    // Delivers a last line that has no line end; without this call "a\nbc" would give just "a".
    reader.Finish();
    return lines;
}

struct SplitCase {
    // Becomes part of the test's name, so it may hold letters, digits and underscores but no
    // blanks.
    const char* name;
    std::string text;
    std::size_t maxLength;
    ReadLines expected;
};

class LineSplitting : public testing::TestWithParam<SplitCase> {};

// The same lines however the text arrives: whole, or in pieces of every size (a line end may fall between
// the CR and the LF, a long line may span many pieces).
TEST_P(LineSplitting, GivesTheSameLinesForEveryPieceSize) {
    const SplitCase& row = GetParam();
    // The last round uses a piece one byte longer than the text, so it arrives whole. Empty text
    // still gets one round, in which Feed is not called and Finish alone must add no line.
    for (std::size_t piece = 1; piece <= row.text.size() + 1; ++piece)
        EXPECT_EQ(ReadText(row.text, row.maxLength, piece), row.expected) << "pieces of " << piece;
    ReadLines whole;
    storage::ForEachLineOfText(row.text, row.maxLength, [&](std::string_view line, bool overlong) {
        whole.emplace_back(std::string(line), overlong);
        return true;
    });
    EXPECT_EQ(whole, row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LineSplitting,
    testing::Values(
        SplitCase{"lf_and_cr_lf", "a\r\nbc\nd\r\n", 10, {{"a", false}, {"bc", false}, {"d", false}}},
        SplitCase{"last_line_without_line_end", "a\nbc", 10, {{"a", false}, {"bc", false}}},
        SplitCase{"last_line_ending_in_cr", "a\nbc\r", 10, {{"a", false}, {"bc", false}}},
        SplitCase{
            "empty_lines_are_lines", "\n\r\n\nx", 10, {{"", false}, {"", false}, {"", false}, {"x", false}}},
        SplitCase{"lone_cr_stays_in_the_line", "a\rb\n", 10, {{"a\rb", false}}},
        SplitCase{
            "nul_bytes_stay_in_the_line", std::string("20\0x\n", 5), 10, {{std::string("20\0x", 4), false}}},
        SplitCase{"empty_text_has_no_line", "", 10, {}},
        SplitCase{"line_of_exactly_the_limit_with_cr_lf", "abcd\r\nx\n", 4, {{"abcd", false}, {"x", false}}},
        SplitCase{"one_over_the_limit_is_cut_and_flagged", "abcde\nx\n", 4, {{"abcd", true}, {"x", false}}},
        SplitCase{"cr_at_the_cut_is_not_a_line_end", "abcd\rz\nx", 4, {{"abcd", true}, {"x", false}}},
        SplitCase{"long_line_is_skipped_to_its_end",
                  "0123456789012345678\r\nok\r\n",
                  4,
                  {{"0123", true}, {"ok", false}}},
        SplitCase{"long_last_line_without_line_end", "ok\n0123456789", 4, {{"ok", false}, {"0123", true}}}),
    [](const testing::TestParamInfo<SplitCase>& row) { return std::string(row.param.name); });

TEST(LineReader, StopsWhenTheHandlerSaysSo) {
    ReadLines lines;
    storage::LineReader reader(10, [&](std::string_view line, bool overlong) {
        lines.emplace_back(std::string(line), overlong);
        // False on the second line, which is itself kept.
        return lines.size() < 2;
    });
    EXPECT_FALSE(reader.Feed("a\nb\nc\nd"));
    // A stopped reader stays stopped: later text is refused, and neither it nor Finish brings the
    // waiting c and d to the handler.
    EXPECT_FALSE(reader.Feed("e\n"));
    reader.Finish();
    EXPECT_EQ(lines, (ReadLines{{"a", false}, {"b", false}}));
}

TEST(LineReader, FileInBlocksGivesTheLinesOfItsText) {
    TempFolder folder;
    // Lines of all lengths around the block size of the file reader, so line ends fall on block edges.
    std::string text;
    ReadLines expected;
    for (std::size_t length = 65530; length < 65545; ++length) {
        text += std::string(length, 'a') + (length % 2 == 0 ? "\r\n" : "\n");
        // Lines up to 65536 bytes come whole; 65537 to 65544 are cut to 65536 and flagged. The
        // line of exactly 65536 ends in CR LF, so its CR must not count towards the limit.
        expected.emplace_back(std::string(std::min<std::size_t>(length, 65536), 'a'), length > 65536);
    }
    WriteFileBytes(folder.path() + "lines.txt", text);
    ReadLines lines;
    EXPECT_TRUE(storage::ForEachLineOfFile(folder.path() + "lines.txt", 65536,
                                           [&](std::string_view line, bool overlong) {
                                               lines.emplace_back(std::string(line), overlong);
                                               return true;
                                           }));
    EXPECT_EQ(lines, expected);
    // False means the file could not be read, as opposed to a file without lines.
    EXPECT_FALSE(storage::ForEachLineOfFile(folder.path() + "absent.txt", 10,
                                            [](std::string_view, bool) { return true; }));
}

}  // namespace
