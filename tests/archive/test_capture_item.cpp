// Which captures go to the archive and as what, the list of captures the archive holds, and the window's
// line about the sending.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "archive/archive_link.h"
#include "archive/capture_item.h"
#include "archive/held_log.h"
#include "archive/status_line.h"
#include "storage/file_io.h"
#include "storage/temp_folder.h"

namespace {

using archive::WallClock;

struct CaptureItemCase {
    const char* capture;
    const char* sopClass;  // nullptr: not sent
};

TEST(CaptureItem, StillsAndKeptRecordingsGoOthersStay) {
    const storage::CaptureTime start{2026, 12, 18, 9, 30, 5};
    const CaptureItemCase cases[] = {
        {"2026/0000123420261218093107.jpg", archive::kVlEndoscopicImageStorage},
        {"2026/0000123420261218093107.JPG", archive::kVlEndoscopicImageStorage},
        {"2026/0000123420261218093005.wmv", archive::kVideoEndoscopicImageStorage},
        {"2026/0000123421261218093005.wmv", nullptr},  // a recording not kept yet
        {"2026/9300000020261218093107.jpg", nullptr},  // a reference copy
        {"2026/12345620261218093107.jpg", nullptr},    // a six-digit ID of an earlier version
        {"2026/0000123420261218093005.avi", nullptr},
        {"2026/notacapture.jpg", nullptr},
    };
    for (const CaptureItemCase& c : cases) {
        std::string why;
        const auto item = archive::ItemForCapture(c.capture, start, "2.25.42", why);
        if (c.sopClass == nullptr) {
            EXPECT_FALSE(item) << c.capture;
            EXPECT_FALSE(why.empty()) << c.capture;
            continue;
        }
        ASSERT_TRUE(item) << c.capture << ": " << why;
        EXPECT_EQ(item->sop_class_uid, c.sopClass) << c.capture;
        EXPECT_EQ(item->capture, c.capture);
        EXPECT_EQ(item->object_file, "2.25.42.dcm");
        EXPECT_EQ(item->sop_instance_uid, "2.25.42");
        EXPECT_EQ(item->examination_start, "20261218093005");
    }
}

TEST(CaptureItem, ExaminationStartsReadBackAndATemporaryRecordingGivesItsRealYear) {
    const storage::CaptureTime t{2026, 1, 2, 3, 4, 5};
    const auto back = archive::ParseExaminationStart(archive::ExaminationStartText(t));
    ASSERT_TRUE(back);
    EXPECT_EQ(archive::ExaminationStartText(*back), "20260102030405");
    for (const char* bad : {"", "2026010203040", "202601020304056", "2026130203040x", "20261302030405"})
        EXPECT_FALSE(archive::ParseExaminationStart(bad)) << bad;
    const auto temporary = archive::ExaminationStartOfRecording("2026/0000123421261218093005.wmv");
    ASSERT_TRUE(temporary);
    EXPECT_EQ(archive::ExaminationStartText(*temporary), "20261218093005");
}

TEST(StatusLine, TellsWhatWaitsAndTurnsRedAfterAMinuteOfFailures) {
    const WallClock::time_point now = WallClock::now();
    archive::SenderStatus status;
    EXPECT_EQ(archive::SendStatusLine(status, now).text, "Archive: all sent");
    status.waiting = 3;
    EXPECT_EQ(archive::SendStatusLine(status, now).text, "Archive: 3 waiting");
    EXPECT_FALSE(archive::SendStatusLine(status, now).alarm);
    status.failing_since = now - std::chrono::seconds(50);
    EXPECT_FALSE(archive::SendStatusLine(status, now).alarm);
    status.failing_since = now - std::chrono::minutes(12) - std::chrono::seconds(5);
    const archive::StatusLine line = archive::SendStatusLine(status, now);
    EXPECT_EQ(line.text, "Archive: 3 waiting, no answer for 12 min");
    EXPECT_TRUE(line.alarm);
}

TEST(HeldLog, KeepsTheNewestObjectOfACaptureAcrossRunsAndPassesOverATornLine) {
    TempFolder folder;
    const std::string path = folder.path() + "held";
    archive::OutboxItem item;
    item.capture = "2026/患者\t\\0000123420261218093107.jpg";
    item.sop_class_uid = archive::kVlEndoscopicImageStorage;
    item.sop_instance_uid = "2.25.1";
    item.examination_start = "20261218093005";
    {
        std::string error;
        auto log = archive::HeldLog::Open(path, error);
        ASSERT_NE(log, nullptr) << error;
        ASSERT_TRUE(log->Record(item, error)) << error;
        item.sop_instance_uid = "2.25.2";
        ASSERT_TRUE(log->Record(item, error)) << error;
    }
    // A write cut short by a crash.
    std::string content;
    ASSERT_EQ(storage::ReadExistingFile(path, content), storage::ReadStatus::kRead);
    content += "0badc0de held\t2026/x.jpg";
    ASSERT_TRUE(storage::WriteFileAtomically(path, content));
    std::string error;
    auto log = archive::HeldLog::Open(path, error);
    ASSERT_NE(log, nullptr) << error;
    const auto held = log->Find(item.capture);
    ASSERT_TRUE(held);
    EXPECT_EQ(*held, (archive::HeldObject{archive::kVlEndoscopicImageStorage, "2.25.2", "20261218093005"}));
    EXPECT_FALSE(log->Find("2026/x.jpg"));
    // The line after the torn one reads back.
    item.capture = "2026/0000567820261218093107.jpg";
    ASSERT_TRUE(log->Record(item, error)) << error;
    log.reset();
    log = archive::HeldLog::Open(path, error);
    ASSERT_NE(log, nullptr) << error;
    EXPECT_TRUE(log->Find(item.capture));
}

TEST(ArchiveLink, OpeningRemovesTheWorkFilesOfAnEncodeTheLastRunBrokeOff) {
    TempFolder folder;
    const std::string objects = folder.path() + "archive/objects/";
    std::filesystem::create_directories(objects);
    for (const char* name : {"2.25.1.dcm.h264.partial", "2.25.1.dcm.partial", "2.25.2.dcm"})
        ASSERT_TRUE(storage::WriteFileAtomically(objects + name, "x"));
    archive::LinkSetup setup;
    setup.dataFolder = folder.path();
    setup.saveFolder = folder.path() + "gazou/";
    archive::LinkSettings settings;
    settings.archive = {"ARCHIVE", "127.0.0.1", 104, "VISTREL", 11112};
    std::string error;
    const auto link = archive::ArchiveLink::Open(setup, settings, error);
    ASSERT_NE(link, nullptr) << error;
    EXPECT_FALSE(std::filesystem::exists(objects + "2.25.1.dcm.h264.partial"));
    EXPECT_FALSE(std::filesystem::exists(objects + "2.25.1.dcm.partial"));
    EXPECT_TRUE(std::filesystem::exists(objects + "2.25.2.dcm"));  // a made object waits to be sent
}

}  // namespace
