// The cheap look at a restored capture's content: a still must begin and end as a JPEG does, a recording
// begin as its container does; whatever fails is reported as damaged.
#include "storage/capture_content.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "storage/temp_folder.h"

namespace {

std::string Still() {
    return ReadFileBytes(TestDataPath("library_app1_before_frame_header.jpg"));
}

// The length is given because the bytes include zeros; without it the string would end at the
// first, after ten bytes.
const std::string kAsfHeader("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16);

}  // namespace

TEST(CaptureContent, AStillMustBeginAndEndAsAJpegARecordingBeginAsItsContainer) {
    struct Row {
        const char* what;
        std::string name;
        std::string bytes;
        bool whole;
    };
    const std::string still = Still();
    // Only both ends of a still are looked at: cutting two bytes from either end fails, zero bytes
    // after the end marker are allowed, and the four bytes of the two markers alone pass. AVI and
    // WAVE both start with "RIFF", so the kind at bytes 8 to 11 must tell them apart. The
    // extension picks the check in either case, and an unknown one passes unread.
    const Row rows[] = {
        {"a camera's still", "a.jpg", still, true},
        {"the same in upper case", "a.JPG", still, true},
        {"a still padded with zero bytes after its end", "a.jpg", still + std::string(300, '\0'), true},
        {"a still cut off in the middle", "a.jpg", still.substr(0, still.size() / 2), false},
        {"a still missing only its end marker", "a.jpg", still.substr(0, still.size() - 2), false},
        {"a still without its start", "a.jpg", still.substr(2), false},
        {"text under a still's name", "a.jpg", "not a picture", false},
        {"an empty still", "a.jpg", "", false},
        {"only the two markers", "a.jpg", "\xFF\xD8\xFF\xD9", true},
        {"a recording's header", "a.wmv", kAsfHeader + "rest of the clip", true},
        {"a recording in upper case", "a.WMV", kAsfHeader, true},
        {"a still under a recording's name", "a.wmv", still, false},
        {"an AVI file", "a.avi", std::string("RIFF\x10\0\0\0AVI LIST", 16), true},
        {"a WAVE file under an AVI name", "a.AVI", std::string("RIFF\x10\0\0\0WAVEfmt ", 16), false},
        {"a short file under a recording's name", "a.wmv", "\x30\x26", false},
        {"a name of no capture kind is not judged", "a.txt", "anything", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new folder for each row, as many rows share the name a.jpg.
        TempFolder folder;
        WriteFileBytes(folder.path() + row.name, row.bytes);
        EXPECT_EQ(storage::CaptureContentLooksWhole(folder.path() + row.name), row.whole);
    }
}

TEST(CaptureContent, ALinkOrAMissingFileIsNeverWhole) {
    TempFolder folder;
    WriteFileBytes(folder.path() + "real.jpg", Still());
    std::filesystem::create_symlink(folder.path() + "real.jpg", folder.path() + "link.jpg");
    // Shows that the target passes by itself, so the link below fails for being a link, not for
    // its content.
    EXPECT_TRUE(storage::CaptureContentLooksWhole(folder.path() + "real.jpg"));
    EXPECT_FALSE(storage::CaptureContentLooksWhole(folder.path() + "link.jpg"));
    EXPECT_FALSE(storage::CaptureContentLooksWhole(folder.path() + "missing.jpg"));
}
