/*
 * Checks how a capture's path is turned into that of its reference copy in a numbered category.
 * ReferenceId is tested first on its own; the table then shows the same IDs inside the paths
 * ReferencePath builds, and the inputs for which it gives none.
 */
#include "storage/reference_names.h"

#include <gtest/gtest.h>

namespace {

TEST(ReferenceNames, CategoryIds) {
    // The ID is 90000000 plus k times 1000000, so category 3 gives 93000000.
    const std::pair<int, int> cases[] = {{0, 90000000}, {3, 93000000}, {9, 99000000}};
    for (const auto& [k, id] : cases) {
        SCOPED_TRACE(k);
        EXPECT_EQ(storage::ReferenceId(k), id);
    }
}

struct ReferenceNameCase {
    const char* sentence;
    std::string path;
    int k;
    // Keeps the folder and the name's last 18 characters and puts the category's ID in place of
    // the old one, whether that had six digits or eight. Empty when the path is no listed capture
    // or k lies outside 0 to 9.
    std::optional<std::string> expected;
};

TEST(ReferenceNames, Table) {
    const std::string save = "/data/gazou/";
    const ReferenceNameCase cases[] = {
        {"a current still in category 3", save + "2024/0000123420240615103045.jpg", 3,
         save + "2024/9300000020240615103045.jpg"},
        {"a legacy still in category 0 drops its six ID digits", save + "2019/12345620190101120000.jpg", 0,
         save + "2019/9000000020190101120000.jpg"},
        {"a recording keeps its extension", save + "2024/0000123420240615103045.wmv", 9,
         save + "2024/9900000020240615103045.wmv"},
        {"a reference capture may be filed under another category", save + "2024/9300000020240615103045.jpg",
         1, save + "2024/9100000020240615103045.jpg"},
        {"a file that is not a capture has no reference copy", save + "2024/notes20240615103045.jpg", 3,
         std::nullopt},
        {"a capture lying outside a year folder is not listed and not copied",
         save + "0000123420240615103045.jpg", 3, std::nullopt},
        {"there is no category 10", save + "2024/0000123420240615103045.jpg", 10, std::nullopt},
        {"there is no category -1", save + "2024/0000123420240615103045.jpg", -1, std::nullopt},
    };
    for (const ReferenceNameCase& c : cases) {
        SCOPED_TRACE(c.sentence);
        EXPECT_EQ(storage::ReferencePath(c.path, c.k), c.expected);
    }
}

}  // namespace
