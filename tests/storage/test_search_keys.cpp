/*
 * Checks what a search reads out of a capture's path: IdForSearch gives the ID, DateTextForSearch
 * the day. The expected results fit a name measured from its end, where the last 18 characters are
 * a 14-digit date and time and a four-character extension. A table drives each of the two loops.
 */
#include "storage/search_keys.h"

#include <gtest/gtest.h>

namespace {

struct IdCase {
    const char* sentence;
    std::string path;
    std::optional<int> expected;
};

TEST(SearchKeys, IdOfTheCaptureSearched) {
    // Without its last 18 characters, a 26-character name leaves 00001234, read as 1234, and a
    // 24-character legacy name leaves 123456. When nothing or just an x is left, the result is
    // nullopt, not 0.
    const IdCase cases[] = {
        {"a current still gives its eight-digit ID", "/g/2024/0000123420240615103045.jpg", 1234},
        {"a temporary recording gives its ID", "/g/2024/0000123421240615110000.wmv", 1234},
        {"a legacy name gives its six-digit ID", "/g/2019/12345620190101120000.jpg", 123456},
        {"a reference capture gives its category ID", "/g/2024/9300000020240615103045.jpg", 93000000},
        {"only the name is read, not digits in the folder", "/g/2024/x20240615103045.jpg", std::nullopt},
        {"a name of exactly 18 characters has no ID", "/g/2024/20240615103045.jpg", std::nullopt},
        {"a name shorter than 18 characters ends the search", "/g/2024/0615103045.jpg", std::nullopt},
        {"a name without a slash is a name", "0000123420240615103045.jpg", 1234},
    };
    for (const IdCase& c : cases) {
        SCOPED_TRACE(c.sentence);
        EXPECT_EQ(storage::IdForSearch(c.path), c.expected);
    }
}

struct DateKeyCase {
    const char* sentence;
    std::string path;
    std::optional<std::string> expected;
};

TEST(SearchKeys, DateOfTheCaptureSearched) {
    // A recording's year 2124 must come back as 2024, so that it is found under the same day as
    // the stills.
    const DateKeyCase cases[] = {
        {"a still gives its day", "/g/2024/0000123420240615103045.jpg", "20240615"},
        {"a temporary recording's 2124 searches 2024", "/g/2024/0000123421240615110000.wmv", "20240615"},
        {"a legacy name gives its day", "/g/2019/12345620190101120000.jpg", "20190101"},
        {"a path of exactly 18 characters is its own date and time", "20240615103045.jpg", "20240615"},
        {"a path shorter than 18 characters has no date", "0615103045.jpg", std::nullopt},
    };
    for (const DateKeyCase& c : cases) {
        SCOPED_TRACE(c.sentence);
        EXPECT_EQ(storage::DateTextForSearch(c.path), c.expected);
    }
}

}  // namespace
