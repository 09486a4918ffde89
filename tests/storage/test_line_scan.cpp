// The searches' fast line splitting must see exactly the lines the data file's reader sees.
#include "storage/line_scan.h"

#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "storage/line_reader.h"
#include "temp_folder.h"

namespace {

using Seen = std::vector<std::pair<std::string, bool>>;  // line, overlong

// The table's rows of 98 and 99 characters sit on either side of this limit, so they have to
// change along with it.
constexpr std::size_t kMax = 98;

// Gives the expected result from the slower reader. The handler returns false once stopAfter lines
// are held, so the line that reaches the count is still in the list.
Seen ByLineReader(const std::string& text, std::size_t stopAfter) {
    Seen seen;
    storage::ForEachLineOfText(text, kMax, [&](std::string_view line, bool overlong) {
        seen.emplace_back(std::string(line), overlong);
        return seen.size() < stopAfter;
    });
    return seen;
}

// A text of many data-file lines reaching `before` bytes short of the scanner's one-megabyte block, then
// a capture line and an overlong line, one of which lies across the block boundary.
std::string Big(std::size_t before) {
    std::string text;
    int i = 0;
    while (text.size() < (std::size_t{1} << 20) - before) {
        char line[64];
        std::snprintf(line, sizeof line, "2024/00001234202406%08d.jpg%s", i, i % 3 == 0 ? "\r\n" : "\n");
        text += line;
        ++i;
    }
    text += "2024/0000123420240615103045.jpg\n";
    text += std::string(300, 'x') + "\n";
    text += "2024/0000123420240615103046.jpg";  // no line end
    return text;
}

// Holds no expected lines, because the other reader supplies them for each text.
struct LineScanCase {
    const char* sentence;
    std::string text;
};

TEST(LineScan, SeesWhatTheDataFileReaderSees) {
    const LineScanCase cases[] = {
        {"LF and CR LF ends", "a\nb\r\nc\n"},
        {"a last line without an end", "a\nb"},
        {"empty lines count", "\n\na\n\n"},
        {"a lone CR stays part of its line", "a\rb\nc\r\r\n"},
        {"a line of the limit, with and without CR",
         std::string(98, 'a') + "\n" + std::string(98, 'b') + "\r\n"},
        {"a line one over the limit", std::string(99, 'a') + "\nb\n"},
        {"a line over the limit followed by CR only", std::string(99, 'a') + "\r\n"},
        {"an overlong last line without an end", "a\n" + std::string(500, 'z')},
        {"nothing at all", ""},
        {"a capture line across a block boundary", Big(10)},
        {"an overlong line whose first block alone is over the limit", Big(200)},
    };
    TempFolder folder;
    for (const LineScanCase& c : cases) {
        SCOPED_TRACE(c.sentence);
        // The first count is far beyond the lines of any row, so the whole text is read; the
        // second makes the handler stop the scan after two lines.
        for (const std::size_t stopAfter : {std::size_t{1} << 30, std::size_t{2}}) {
            const Seen expected = ByLineReader(c.text, stopAfter);
            Seen fromText;
            storage::ScanLinesOfText(c.text, kMax, [&](std::string_view line, bool overlong) {
                fromText.emplace_back(std::string(line), overlong);
                return fromText.size() < stopAfter;
            });
            EXPECT_EQ(fromText, expected);

            const std::string path = folder.path() + "lines.txt";
            WriteFileBytes(path, c.text);
            Seen fromFile;
            // True even when the handler stops the scan: ending early is no failure.
            EXPECT_TRUE(storage::ScanLinesOfFile(path, kMax, [&](std::string_view line, bool overlong) {
                fromFile.emplace_back(std::string(line), overlong);
                return fromFile.size() < stopAfter;
            }));
            EXPECT_EQ(fromFile, expected);
        }
    }
}

TEST(LineScan, AFileThatCannotBeOpenedHasNoLines) {
    TempFolder folder;
    int lines = 0;
    EXPECT_FALSE(storage::ScanLinesOfFile(folder.path() + "absent.txt", kMax, [&](std::string_view, bool) {
        ++lines;
        return true;
    }));
    // The handler must not be called, not even with an empty line.
    EXPECT_EQ(lines, 0);
}

}  // namespace
