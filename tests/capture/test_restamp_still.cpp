// A still moved to another patient is written again with the new ID in its box; the rest of the picture,
// date and time stamp included, stays as it was taken.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "capture/restamp_still.h"
#include "storage/partial_name.h"

namespace {

namespace fs = std::filesystem;
using capture::RestampStill;
using capture::RestampStillOutcome;

const cv::Rect kIdBox(0, 0, 143, 22);  // the white box spans (0, 0) to (142, 21)

class Folder {
public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "vistrel-restamp-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) m_path = pattern + "/";
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// The ID box drawn here from its description, independently of the program's stamp code.
void DrawIdBox(cv::Mat& frame, const char* text) {
    cv::rectangle(frame, cv::Point(0, 0), cv::Point(142, 21), cv::Scalar(255, 255, 255), -1, cv::LINE_AA, 0);
    cv::putText(frame, text, cv::Point(1, 18), cv::FONT_HERSHEY_SIMPLEX, 0.7, cv::Scalar(0, 0, 0), 1,
                cv::LINE_AA, false);
}

// A smooth picture, as an endoscope gives, with the stamp of patient 1234 in its corner.
cv::Mat ExaminationPicture() {
    cv::Mat frame(240, 320, CV_8UC3);
    for (int y = 0; y < frame.rows; ++y)
        for (int x = 0; x < frame.cols; ++x)
            frame.at<cv::Vec3b>(y, x) =
                cv::Vec3b(static_cast<uchar>(40 + x / 3), static_cast<uchar>(60 + y / 2),
                          static_cast<uchar>(150 + (x + y) / 10));
    cv::circle(frame, cv::Point(200, 140), 50, cv::Scalar(30, 60, 200), -1, cv::LINE_AA);
    DrawIdBox(frame, "ID:00001234");
    return frame;
}

double MeanDifference(const cv::Mat& a, const cv::Mat& b) {
    cv::Mat diff;
    cv::absdiff(a, b, diff);
    const cv::Scalar mean = cv::mean(diff);
    return (mean[0] + mean[1] + mean[2]) / 3.0;
}

// Everything but the ID box, as a mask.
cv::Mat OutsideTheBox(const cv::Mat& frame) {
    cv::Mat mask(frame.size(), CV_8U, cv::Scalar(255));
    mask(cv::Rect(0, 0, kIdBox.width + 8, kIdBox.height + 8)).setTo(0);  // JPEG blocks around the box
    return mask;
}

double MeanDifferenceOutside(const cv::Mat& a, const cv::Mat& b) {
    cv::Mat diff;
    cv::absdiff(a, b, diff);
    const cv::Scalar mean = cv::mean(diff, OutsideTheBox(a));
    return (mean[0] + mean[1] + mean[2]) / 3.0;
}

bool HasPartialFiles(const std::string& folder) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().filename().string().find(".partial") != std::string::npos) return true;
    return false;
}

class RestampStillTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_folder.path().empty());
        fs::create_directories(Year());
        ASSERT_TRUE(cv::imwrite(OldPath(), ExaminationPicture()));
        m_old = cv::imread(OldPath(), cv::IMREAD_COLOR);
        ASSERT_FALSE(m_old.empty());
    }
    std::string Year() const { return m_folder.path() + "2024/"; }
    std::string OldPath() const { return Year() + "0000123420240615103045.jpg"; }
    std::string NewPath() const { return Year() + "0000567820240615103045.jpg"; }

    // Checks the still at path: its box reads text, the rest is the old picture.
    void ExpectStamped(const std::string& path, const char* text) const {
        const cv::Mat written = cv::imread(path, cv::IMREAD_COLOR);  // a fresh decode of what is on disk
        ASSERT_FALSE(written.empty());
        ASSERT_EQ(written.size(), m_old.size());
        cv::Mat expected = m_old.clone();
        DrawIdBox(expected, text);
        cv::Mat other = m_old.clone();
        DrawIdBox(other, "ID:00009999");
        const double toExpected = MeanDifference(written(kIdBox), expected(kIdBox));
        EXPECT_LT(toExpected, 3.0);
        // The comparison tells one ID from another: a box of another ID is far off.
        EXPECT_GT(MeanDifference(written(kIdBox), other(kIdBox)), 4 * toExpected + 4.0);
        EXPECT_LT(MeanDifferenceOutside(written, m_old), 2.0);
    }

    Folder m_folder;
    cv::Mat m_old;
};

TEST_F(RestampStillTest, NewIdInTheBoxAndThePictureUnchanged) {
    EXPECT_EQ(RestampStill(OldPath(), NewPath(), 5678), RestampStillOutcome::kWritten);
    ExpectStamped(NewPath(), "ID:00005678");
    // The old still keeps its file and its stamp.
    EXPECT_LT(MeanDifference(cv::imread(OldPath(), cv::IMREAD_COLOR), m_old), 0.01);
    EXPECT_FALSE(HasPartialFiles(Year()));
}

TEST_F(RestampStillTest, AnExistingFileOfTheNewNameIsReplaced) {
    std::ofstream(NewPath(), std::ios::binary) << "an older still of that name";
    EXPECT_EQ(RestampStill(OldPath(), NewPath(), 5678), RestampStillOutcome::kWritten);
    ExpectStamped(NewPath(), "ID:00005678");
    EXPECT_FALSE(HasPartialFiles(Year()));
}

// The same file read and written: the change of a still to its own ID, or a stamp painted over afresh.
TEST_F(RestampStillTest, TheSamePathIsRewrittenInPlace) {
    for (const auto& [id, text] : {std::pair{1234, "ID:00001234"}, std::pair{5678, "ID:00005678"}}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(RestampStill(OldPath(), OldPath(), id), RestampStillOutcome::kWritten);
        ExpectStamped(OldPath(), text);
        EXPECT_FALSE(HasPartialFiles(Year()));
    }
}

TEST_F(RestampStillTest, AnUnreadableStillWritesNothing) {
    const std::string broken = Year() + "0000123420240615103046.jpg";
    std::ofstream(broken, std::ios::binary) << "not a JPEG";
    for (const std::string& source : {broken, Year() + "0000123420240615103047.jpg"}) {
        SCOPED_TRACE(source);
        EXPECT_EQ(RestampStill(source, NewPath(), 5678), RestampStillOutcome::kUnreadable);
        EXPECT_FALSE(fs::exists(NewPath()));
        EXPECT_FALSE(HasPartialFiles(Year()));
    }
}

TEST_F(RestampStillTest, AFolderThatCannotBeWrittenLeavesNothingBehind) {
    const std::string missing = m_folder.path() + "2031/0000567820310615103045.jpg";
    EXPECT_EQ(RestampStill(OldPath(), missing, 5678), RestampStillOutcome::kWriteFailed);
    EXPECT_FALSE(fs::exists(m_folder.path() + "2031"));
    if (::geteuid() != 0) {  // root writes through a read-only mode
        fs::permissions(Year(), fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(RestampStill(OldPath(), NewPath(), 5678), RestampStillOutcome::kWriteFailed);
        fs::permissions(Year(), fs::perms::owner_all);
        EXPECT_FALSE(fs::exists(NewPath()));
        EXPECT_FALSE(HasPartialFiles(Year()));
    }
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The still of the new name is moved out of the way only once the new one is whole on disk beside it;
// until then it is untouched, and a refusal keeps it and leaves nothing of the attempt.
TEST_F(RestampStillTest, TheStillOfTheNewNameMakesRoomOnlyOnceTheNewOneIsComplete) {
    std::ofstream(NewPath(), std::ios::binary) << "the still already filed under 5678";
    const std::string partial = storage::PartialPathFor(NewPath(), "");
    int asked = 0;
    const auto checkWaiting = [&] {
        ++asked;
        EXPECT_EQ(ReadBytes(NewPath()), "the still already filed under 5678");
        ExpectStamped(partial, "ID:00005678");  // complete before anything is moved
    };
    EXPECT_EQ(RestampStill(OldPath(), NewPath(), 5678,
                           [&] {
                               checkWaiting();
                               return false;
                           }),
              RestampStillOutcome::kRoomRefused);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ReadBytes(NewPath()), "the still already filed under 5678");
    EXPECT_FALSE(HasPartialFiles(Year()));

    const std::string movedAway = m_folder.path() + "moved away";
    EXPECT_EQ(RestampStill(OldPath(), NewPath(), 5678,
                           [&] {
                               checkWaiting();
                               fs::rename(NewPath(), movedAway);
                               return true;
                           }),
              RestampStillOutcome::kWritten);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(ReadBytes(movedAway), "the still already filed under 5678");
    ExpectStamped(NewPath(), "ID:00005678");
    EXPECT_FALSE(HasPartialFiles(Year()));
}

// Stamped afresh in place: the original, read before it makes room, can be kept whole elsewhere.
TEST_F(RestampStillTest, TheOriginalRewrittenInPlaceCanBeMovedAwayWhole) {
    const std::string original = ReadBytes(OldPath());
    const std::string movedAway = m_folder.path() + "original";
    EXPECT_EQ(RestampStill(OldPath(), OldPath(), 5678,
                           [&] {
                               fs::rename(OldPath(), movedAway);
                               return true;
                           }),
              RestampStillOutcome::kWritten);
    EXPECT_EQ(ReadBytes(movedAway), original);
    ExpectStamped(OldPath(), "ID:00005678");
}

// The new still cannot be finished: the file already of that name is kept whole.
TEST_F(RestampStillTest, AFailedWriteKeepsTheExistingFileOfTheNewName) {
    std::ofstream(NewPath(), std::ios::binary) << "the still already filed under 5678";
    fs::create_directory(storage::PartialPathFor(NewPath(), ""));  // the partial file cannot be created
    EXPECT_EQ(RestampStill(OldPath(), NewPath(), 5678), RestampStillOutcome::kWriteFailed);
    EXPECT_EQ(ReadBytes(NewPath()), "the still already filed under 5678");
}

// A link planted at the partial name is removed, never written through.
TEST_F(RestampStillTest, ALinkAtThePartialNameIsNotFollowed) {
    const std::string victim = m_folder.path() + "victim.txt";
    std::ofstream(victim, std::ios::binary) << "another program's file";
    fs::create_symlink(victim, storage::PartialPathFor(NewPath(), ""));
    EXPECT_EQ(RestampStill(OldPath(), NewPath(), 5678), RestampStillOutcome::kWritten);
    std::ifstream in(victim, std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "another program's file");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(NewPath())));
    ExpectStamped(NewPath(), "ID:00005678");
    EXPECT_FALSE(HasPartialFiles(Year()));
}

}  // namespace
