// The name of a capture taken out of a recording: the recording's folder and ID, the recording's start plus
// the offset (at least a second), and the next second while a capture holds the name.
#include "storage/free_capture_name.h"

#include <cstdlib>
#include <ctime>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "time_zone.h"
#include "storage/capture_clock.h"

namespace {

// Plain seconds, whatever zone the machine is in.
class FreeCaptureName : public ::testing::Test {
private:
    storage_test::ScopedTimeZone m_zone{"UTC"};
};

struct FreeNameCase {
    const char* sentence;
    long long offsetSeconds;
    const char* extension;
    std::set<std::string> taken;
    std::string expected;
};

TEST_F(FreeCaptureName, Table) {
    const std::string folder = "/save/2024/";
    const FreeNameCase cases[] = {
        {"an offset of 3 s names the third second after the start",
         3,
         ".jpg",
         {},
         folder + "0000123420240615103048.jpg"},
        {"no offset still moves on one second", 0, ".jpg", {}, folder + "0000123420240615103046.jpg"},
        {"a negative offset keeps the start", -5, ".wmv", {}, folder + "0000123420240615103045.wmv"},
        {"a taken name moves on a second, then another",
         25,
         ".wmv",
         {folder + "0000123420240615103110.wmv", folder + "0000123420240615103111.wmv"},
         folder + "0000123420240615103112.wmv"},
        {"a name taken with another extension does not count",
         1,
         ".jpg",
         {folder + "0000123420240615103046.wmv"},
         folder + "0000123420240615103046.jpg"},
        {"the minutes, hours and the year carry",
         17242155,
         ".jpg",
         {},
         folder + "0000123420250101000000.jpg"},
    };
    const std::optional<std::time_t> start = storage::LocalSeconds({2024, 6, 15, 10, 30, 45});
    ASSERT_TRUE(start);
    for (const FreeNameCase& c : cases) {
        SCOPED_TRACE(c.sentence);
        const auto exists = [&c](const std::string& path) { return c.taken.count(path) != 0; };
        EXPECT_EQ(storage::FreeCaptureNameAfter(folder, 1234, *start, c.offsetSeconds, c.extension, exists),
                  c.expected);
    }
}

}  // namespace
