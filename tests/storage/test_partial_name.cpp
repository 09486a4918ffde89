/*
 * Checks the names given to files that are still being written, and that the library does not take
 * such files for captures. The table compares PartialPathFor's result as text; the second test
 * puts files with those names on disk and runs the capture parser, the existence check and the
 * folder scan over them.
 */
#include "storage/partial_name.h"

#include <gtest/gtest.h>

#include "storage/capture_names.h"
#include "storage/folder_scan.h"
#include "temp_folder.h"

namespace {

struct PartialNameCase {
    const char* sentence;
    std::string target;
    std::string extension;
    std::string expected;
};

TEST(PartialName, Table) {
    const PartialNameCase cases[] = {
        {"a trimmed clip is written as an ASF container beside its name",
         "/s/2024/0000123420240615103110.wmv", ".asf", "/s/2024/0000123420240615103110_wmv.partial.asf"},
        {"an export keeps its MP4 container", "/home/a/clips/visit.mp4", ".mp4",
         "/home/a/clips/visit_mp4.partial.mp4"},
        {"a still copy needs no container", "/home/a/0000123420240615103045.jpg", "",
         "/home/a/0000123420240615103045_jpg.partial"},
        {"dots in the folder stay as they are", "/home/a.b/x.jpg.wmv", "", "/home/a.b/x_jpg_wmv.partial"},
        {"a bare name", "clip.WMV", ".asf", "clip_WMV.partial.asf"},
    };
    for (const PartialNameCase& c : cases) {
        SCOPED_TRACE(c.sentence);
        EXPECT_EQ(storage::PartialPathFor(c.target, c.extension), c.expected);
    }
}

// A half-written copy left by a crash must not be listed at the next start.
TEST(PartialName, TheLibraryScanDoesNotListAPartialFile) {
    TempFolder root;
    // With an empty root the paths below would start at 2024/ and land in the working directory.
    ASSERT_FALSE(root.path().empty());
    const std::string target = root.path() + "2024/0000123420240615103110.wmv";
    for (const char* extension : {".asf", ".mp4", ""}) {
        const std::string partial = storage::PartialPathFor(target, extension);
        WriteFileBytes(partial, "half a clip");
        EXPECT_FALSE(storage::ParseCaptureName(storage::RelativePathOf(partial)).has_value()) << partial;
        // The file is really there at this point, so the answer has to come from its name.
        EXPECT_FALSE(storage::CaptureExists(partial)) << partial;
    }
    // Now the folder holds three partials and one capture; a count of 1 shows that the scan does
    // read it and passes over the others.
    WriteFileBytes(root.path() + "2024/0000123420240615103045.wmv", "a real capture");
    std::string lines;
    EXPECT_EQ(storage::ScanCaptures(root.path(), lines), 1);
    EXPECT_EQ(lines, "2024/0000123420240615103045.wmv\n");
}

}  // namespace
