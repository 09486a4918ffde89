// The cache of decoded stills: a file's other version never answers, finer pictures serve coarser cells, the
// memory bound holds with the least recently used picture going first, and unsettled reads are not kept.
#include "library/picture_cache.h"

#include <chrono>
#include <string>

#include <gtest/gtest.h>

using library::Decoded;
using library::FileStamp;
using library::PictureCache;

namespace {

using SysClock = std::chrono::system_clock;

// Both times are the same count of nanoseconds since the epoch; the rows below alter single fields
// of a copy to make other versions of the file.
const FileStamp kStamp{1, 100, 200000, 1'700'000'000'000'000'000, 1'700'000'000'000'000'000};

// A decode well after the file's last change.
SysClock::time_point LongAfter(const FileStamp& s) {
    // The cast is needed because the system clock may tick more coarsely than nanoseconds, and
    // such a conversion is not implicit. Five seconds is far enough from the change for Store to
    // accept the read.
    return SysClock::time_point(
               std::chrono::duration_cast<SysClock::duration>(std::chrono::nanoseconds(s.changedNs))) +
           std::chrono::seconds(5);
}

// The matrix takes rows before columns, hence h first. The size stays 1920 x 1080 whatever the
// pixels measure, since it describes the full picture and not the reduced one.
Decoded Picture(int w, int h, unsigned char value = 7) {
    Decoded d;
    d.pixels = cv::Mat(h, w, CV_8UC3, cv::Scalar::all(value));
    d.size = cv::Size(1920, 1080);
    return d;
}

// Passes the same stamp for before and after the read, as for a file that did not change
// meanwhile, so a refusal has to come from the picture or from the bound.
bool Keep(PictureCache& cache, const std::string& path, int reduction, const Decoded& d,
          const FileStamp& s = kStamp) {
    return cache.Store(path, s, s, LongAfter(s), reduction, d);
}

}  // namespace

TEST(PictureCache, AFinerPictureServesACoarserCellButNotTheOtherWayRound) {
    struct Row {
        const char* name;
        int stored;
        int wanted;
        bool found;
    };
    const Row rows[] = {
        {"the same reduction is found", 2, 2, true},
        {"a half-size picture serves a thumbnail at 1/8", 2, 8, true},
        {"a full-size picture serves a pane at 1/2", 1, 2, true},
        {"a thumbnail at 1/8 does not serve a pane at 1/2", 8, 2, false},
        {"a thumbnail at 1/8 does not serve the full size", 8, 1, false},
    };
    // A new cache for each row, or a finer picture stored by an earlier row would answer a later
    // one. At reduction 8 the stored picture is 240 x 135.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PictureCache cache;
        ASSERT_TRUE(Keep(cache, "/s/a.jpg", row.stored, Picture(1920 / row.stored, 1080 / row.stored)));
        const auto got = cache.Find("/s/a.jpg", kStamp, row.wanted);
        ASSERT_EQ(got.has_value(), row.found);
        if (got) {
            // The answer names the reduction that was stored, not the one asked for, so the caller
            // can tell that it still has to scale the picture down.
            EXPECT_EQ(got->reduction, row.stored);
            EXPECT_EQ(got->picture.pixels.cols, 1920 / row.stored);
            EXPECT_EQ(got->picture.size, cv::Size(1920, 1080));
        }
    }
}

// One path can hold several reductions at once. For 1/8 both would serve and the half-size one
// wins; for the full size it is too coarse and the other is taken.
TEST(PictureCache, OfSeveralServingPicturesTheSmallestIsTaken) {
    PictureCache cache;
    ASSERT_TRUE(Keep(cache, "/s/a.jpg", 1, Picture(1920, 1080)));
    ASSERT_TRUE(Keep(cache, "/s/a.jpg", 2, Picture(960, 540)));
    EXPECT_EQ(cache.Find("/s/a.jpg", kStamp, 8)->reduction, 2);
    EXPECT_EQ(cache.Find("/s/a.jpg", kStamp, 1)->reduction, 1);
    EXPECT_FALSE(cache.Find("/s/b.jpg", kStamp, 8));
}

TEST(PictureCache, AnotherVersionOfTheFileIsNeverShownAndTheOldPictureIsDropped) {
    struct Row {
        const char* name;
        void (*change)(FileStamp&);
    };
    const Row rows[] = {
        {"rewritten with another size", [](FileStamp& s) { s.size += 1; }},
        {"rewritten with the same size a moment later",
         [](FileStamp& s) {
             s.modifiedNs += 1;
             s.changedNs += 1;
         }},
        {"replaced by a copy that kept the old modification time", [](FileStamp& s) { s.changedNs += 1; }},
        {"replaced by another file moved into its place", [](FileStamp& s) { s.inode += 1; }},
        {"the folder is now on another device", [](FileStamp& s) { s.device += 1; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PictureCache cache;
        ASSERT_TRUE(Keep(cache, "/s/a.jpg", 8, Picture(240, 135)));
        FileStamp now = kStamp;
        row.change(now);
        // This lookup itself removes the outdated picture, so it has to come before the two checks
        // for emptiness.
        EXPECT_FALSE(cache.Find("/s/a.jpg", now, 8));
        EXPECT_EQ(cache.count(), 0u);
        EXPECT_EQ(cache.bytes(), 0u);
        // Asks with the stamp the picture was stored under: had it merely been skipped, it would
        // be found again here.
        EXPECT_FALSE(cache.Find("/s/a.jpg", kStamp, 8)) << "the old picture came back";
    }
}

TEST(PictureCache, StaysWithinItsBoundDroppingTheLeastRecentlyUsed) {
    // Three bytes for each pixel: 960 x 540 x 3 = 1,555,200. The limit of three and a half of
    // these leaves a remainder too small for a fourth picture.
    const std::size_t one = 960u * 540u * 3u;
    PictureCache cache(3 * one + one / 2);  // room for three pictures
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Keep(cache, "/s/" + std::to_string(i) + ".jpg", 2, Picture(960, 540)));
    // A lookup counts as use. Without it picture 0 would be the oldest and would be dropped by the
    // next store in place of 1.
    ASSERT_TRUE(cache.Find("/s/0.jpg", kStamp, 2));  // 0 is now the most recently used; 1 the least
    ASSERT_TRUE(Keep(cache, "/s/3.jpg", 2, Picture(960, 540)));
    EXPECT_LE(cache.bytes(), cache.byteLimit());
    EXPECT_EQ(cache.count(), 3u);
    EXPECT_TRUE(cache.Find("/s/0.jpg", kStamp, 2));
    EXPECT_FALSE(cache.Find("/s/1.jpg", kStamp, 2));
    EXPECT_TRUE(cache.Find("/s/2.jpg", kStamp, 2));
    EXPECT_TRUE(cache.Find("/s/3.jpg", kStamp, 2));

    for (int i = 0; i < 50; ++i) {
        Keep(cache, "/s/many" + std::to_string(i) + ".jpg", 2, Picture(960, 540));
        ASSERT_LE(cache.bytes(), cache.byteLimit());
    }
    // Lowering the limit drops pictures at once, without waiting for the next store. One picture
    // fills the new limit exactly, so the bound is inclusive.
    cache.SetByteLimit(one);
    EXPECT_LE(cache.bytes(), one);
    EXPECT_EQ(cache.count(), 1u);
    EXPECT_TRUE(cache.Find("/s/many49.jpg", kStamp, 2)) << "the newest picture went first";
}

TEST(PictureCache, ReadsThatMayNotMatchTheStampAreNotKept) {
    // The limit is 1,048,576 bytes: a picture of 240 x 135 needs 97,200 and fits, while the full
    // size needs 6,220,800 and can never be kept.
    PictureCache cache(1u << 20);
    FileStamp grown = kStamp;
    grown.size += 4096;
    EXPECT_FALSE(cache.Store("/s/a.jpg", kStamp, grown, LongAfter(grown), 8, Picture(240, 135)))
        << "the file was still being written while it was read";
    const auto changedAt = SysClock::time_point(
        std::chrono::duration_cast<SysClock::duration>(std::chrono::nanoseconds(kStamp.changedNs)));
    // Both stamps agree here, yet two milliseconds after the change is too soon: equal stamps
    // prove nothing while another write could still get the same time.
    EXPECT_FALSE(cache.Store("/s/a.jpg", kStamp, kStamp, changedAt + std::chrono::milliseconds(2), 8,
                             Picture(240, 135)))
        << "a second write within the same clock tick would keep the stamp";
    EXPECT_FALSE(Keep(cache, "/s/a.jpg", 1, Picture(1920, 1080))) << "larger than the whole cache";
    EXPECT_FALSE(Keep(cache, "/s/a.jpg", 8, Decoded{})) << "a failed decode";
    EXPECT_EQ(cache.count(), 0u);
    // The picture refused twice above is accepted once its stamp is settled, so a refusal leaves
    // no mark on the path.
    EXPECT_TRUE(Keep(cache, "/s/a.jpg", 8, Picture(240, 135)));
    EXPECT_EQ(cache.count(), 1u);
}

TEST(PictureCache, StampsTellVersionsOfARealFileApart) {
    const std::string path = ::testing::TempDir() + "vistrel_stamp_probe.jpg";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("first", f);
    std::fclose(f);
    const auto first = library::StampOf(path);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size, 5);
    const std::string moved = path + ".new";
    f = std::fopen(moved.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // Five bytes like the first text, so the size cannot tell the two versions apart. Both files
    // exist side by side until the rename, which gives the new one an inode of its own.
    std::fputs("other", f);
    std::fclose(f);
    ASSERT_EQ(std::rename(moved.c_str(), path.c_str()), 0);
    const auto second = library::StampOf(path);
    ASSERT_TRUE(second);
    EXPECT_FALSE(*first == *second);
    std::remove(path.c_str());
    // A missing file yields no stamp rather than an empty one that could equal another.
    EXPECT_FALSE(library::StampOf(path));
    EXPECT_FALSE(library::StampOf(::testing::TempDir())) << "a folder is no picture";
}
