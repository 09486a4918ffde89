/*
 * Checks that a capture's path can be taken apart and put back together under another ID. Each
 * table row goes through SplitForIdChange, whose results are compared piece by piece, and the same
 * split is then handed to NewIdPath with the new ID. A second test holds the other outcome: a name
 * too short for the split gives no value.
 */
#include "storage/id_change_name.h"

#include <gtest/gtest.h>

namespace {

struct IdChangeCase {
    const char* sentence;
    std::string path;
    int newId;
    std::string folder;
    int oldId;
    // The last 18 characters of the name: 14 digits of date and time, a dot and three letters of
    // extension. What stands before them is the ID, so 12345620190101120000.jpg leaves 123456.
    std::string tail;
    std::string expected;
};

TEST(IdChangeName, Table) {
    const std::string save = "/data/gazou/";
    const IdChangeCase cases[] = {
        {"a still of 1234 moved to 5678 keeps its folder, date, time and extension",
         save + "2024/0000123420240615103045.jpg", 5678, save + "2024/", 1234, "20240615103045.jpg",
         save + "2024/0000567820240615103045.jpg"},
        {"a recording keeps its extension", save + "2024/0000123420240615103045.wmv", 99999999,
         save + "2024/", 1234, "20240615103045.wmv", save + "2024/9999999920240615103045.wmv"},
        {"a legacy name's six-digit ID becomes an eight-digit one", save + "2019/12345620190101120000.jpg", 1,
         save + "2019/", 123456, "20190101120000.jpg", save + "2019/0000000120190101120000.jpg"},
        {"the same ID gives the same path back", save + "2024/0000123420240615103045.jpg", 1234,
         save + "2024/", 1234, "20240615103045.jpg", save + "2024/0000123420240615103045.jpg"},
        {"a name of exactly 18 characters has no ID part and reads as ID 0", save + "2024/20240615103045.jpg",
         7, save + "2024/", 0, "20240615103045.jpg", save + "2024/0000000720240615103045.jpg"},
        {"a folder of non-ASCII bytes survives unchanged",
         "/d/\xe7\x94\xbb\xe5\x83\x8f/2024/0000123420240615103045.jpg", 42,
         "/d/\xe7\x94\xbb\xe5\x83\x8f/2024/", 1234, "20240615103045.jpg",
         "/d/\xe7\x94\xbb\xe5\x83\x8f/2024/0000004220240615103045.jpg"},
    };
    for (const IdChangeCase& c : cases) {
        SCOPED_TRACE(c.sentence);
        const std::optional<storage::IdChangeName> split = storage::SplitForIdChange(c.path);
        // Has to be an assertion, as the lines below dereference the split.
        ASSERT_TRUE(split.has_value());
        EXPECT_EQ(split->folder, c.folder);
        EXPECT_EQ(split->oldId, c.oldId);
        EXPECT_EQ(split->tail, c.tail);
        EXPECT_EQ(storage::NewIdPath(*split, c.newId), c.expected);
    }
}

TEST(IdChangeName, NamesShorterThanTheDateAndTimeAreNotSplit) {
    // The first name has 14 characters, short of 18, although its whole path is longer: the length
    // counts from the last slash.
    for (const std::string path : {"/data/gazou/2024/0615103045.jpg", "", "/data/gazou/2024/"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(storage::SplitForIdChange(path).has_value());
    }
}

}  // namespace
