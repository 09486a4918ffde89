// Which captures go to the archive and as what, the list of captures the archive holds, and the window's
// line about the sending.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "archive/archive_link.h"
#include "archive/capture_item.h"
#include "archive/held_log.h"
#include "archive/status_line.h"
#include "dicom_peers.h"
#include "storage/file_io.h"
#include "storage/temp_folder.h"

namespace {

using archive::WallClock;

struct CaptureItemCase {
    const char* capture;
    const char* sopClass;  // nullptr: not sent
};

// Runs each name through ItemForCapture with the same examination start and UID, so only the name
// decides whether the capture goes and under which SOP class.
TEST(CaptureItem, StillsAndKeptRecordingsGoOthersStay) {
    const storage::CaptureTime start{2026, 12, 18, 9, 30, 5};
    // A name that goes has eight digits of patient ID, then fourteen of date and time:
    // 0000123420261218093107 is 00001234 at 09:31:07 on 2026-12-18. The recording not kept yet
    // differs from the kept one only in its year, 2126 instead of 2026.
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
            // A refusal has to come with its reason, not just an empty item.
            EXPECT_FALSE(why.empty()) << c.capture;
            continue;
        }
        // ASSERT ends the test here, because the lines below dereference the item.
        ASSERT_TRUE(item) << c.capture << ": " << why;
        EXPECT_EQ(item->sop_class_uid, c.sopClass) << c.capture;
        EXPECT_EQ(item->capture, c.capture);
        EXPECT_EQ(item->object_file, "2.25.42.dcm");
        EXPECT_EQ(item->sop_instance_uid, "2.25.42");
        // The item carries the start of the examination, not the capture's own time: the still of
        // 09:31:07 also gets 093005.
        EXPECT_EQ(item->examination_start, "20261218093005");
    }
}

TEST(CaptureItem, ExaminationStartsReadBackAndATemporaryRecordingGivesItsRealYear) {
    const storage::CaptureTime t{2026, 1, 2, 3, 4, 5};
    const auto back = archive::ParseExaminationStart(archive::ExaminationStartText(t));
    ASSERT_TRUE(back);
    EXPECT_EQ(archive::ExaminationStartText(*back), "20260102030405");
    // In turn: empty, thirteen digits, fifteen digits, fourteen characters ending in a letter, and
    // fourteen digits with a month 13. Length alone is therefore not enough to be accepted.
    for (const char* bad : {"", "2026010203040", "202601020304056", "2026130203040x", "20261302030405"})
        EXPECT_FALSE(archive::ParseExaminationStart(bad)) << bad;
    // The year 2126 in the name comes back as 2026, a hundred years less; the rest of the time is
    // unchanged.
    const auto temporary = archive::ExaminationStartOfRecording("2026/0000123421261218093005.wmv");
    ASSERT_TRUE(temporary);
    EXPECT_EQ(archive::ExaminationStartText(*temporary), "20261218093005");
}

// One fixed `now` is passed to every call, so the ages below are exact however slowly the test
// runs.
TEST(StatusLine, TellsWhatWaitsAndTurnsRedAfterAMinuteOfFailures) {
    const WallClock::time_point now = WallClock::now();
    archive::SenderStatus status;
    EXPECT_EQ(archive::SendStatusLine(status, now).text, "Archive: all sent");
    status.waiting = 3;
    EXPECT_EQ(archive::SendStatusLine(status, now).text, "Archive: 3 waiting");
    EXPECT_FALSE(archive::SendStatusLine(status, now).alarm);
    // Fifty seconds of failures are still below the minute, so the line stays calm.
    status.failing_since = now - std::chrono::seconds(50);
    EXPECT_FALSE(archive::SendStatusLine(status, now).alarm);
    // Twelve minutes and five seconds are shown as 12 min; the odd seconds do not appear in the
    // text.
    status.failing_since = now - std::chrono::minutes(12) - std::chrono::seconds(5);
    const archive::StatusLine line = archive::SendStatusLine(status, now);
    EXPECT_EQ(line.text, "Archive: 3 waiting, no answer for 12 min");
    EXPECT_TRUE(line.alarm);
}

TEST(HeldLog, KeepsTheNewestObjectOfACaptureAcrossRunsAndPassesOverATornLine) {
    TempFolder folder;
    const std::string path = folder.path() + "held";
    archive::OutboxItem item;
    // The tab and the backslash are deliberate: the file's lines have tabs between their fields,
    // so such a name must be stored in a way that reads back unchanged.
    item.capture = "2026/患者\t\\0000123420261218093107.jpg";
    item.sop_class_uid = archive::kVlEndoscopicImageStorage;
    item.sop_instance_uid = "2.25.1";
    item.examination_start = "20261218093005";
    {
        std::string error;
        auto log = archive::HeldLog::Open(path, error);
        ASSERT_NE(log, nullptr) << error;
        ASSERT_TRUE(log->Record(item, error)) << error;
        // Same capture, new object: after reopening, Find must give 2.25.2 and not the first
        // record.
        item.sop_instance_uid = "2.25.2";
        ASSERT_TRUE(log->Record(item, error)) << error;
    }
    // A write cut short by a crash.
    std::string content;
    ASSERT_EQ(storage::ReadExistingFile(path, content), storage::ReadStatus::kRead);
    // The added line has no newline at its end, so the next record must not simply run on from it;
    // the last part of the test checks that.
    content += "0badc0de held\t2026/x.jpg";
    ASSERT_TRUE(storage::WriteFileAtomically(path, content));
    std::string error;
    auto log = archive::HeldLog::Open(path, error);
    ASSERT_NE(log, nullptr) << error;
    const auto held = log->Find(item.capture);
    ASSERT_TRUE(held);
    EXPECT_EQ(*held, (archive::HeldObject{archive::kVlEndoscopicImageStorage, "2.25.2", "20261218093005"}));
    // The torn line counts for nothing, yet it neither stops Open nor hides the whole records
    // before it.
    EXPECT_FALSE(log->Find("2026/x.jpg"));
    // The line after the torn one reads back.
    item.capture = "2026/0000567820261218093107.jpg";
    ASSERT_TRUE(log->Record(item, error)) << error;
    // The log is closed and opened again so that the answer comes from the file, not from what the
    // object remembers.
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
    // Only Open is under test. Start is never called, so no server is needed behind these
    // settings.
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

// Points the process's descriptor of `path` at /dev/full: from now on every write to it fails as on a full
// disk. False when no descriptor of the process is open on it.
bool FillDiskUnder(const std::string& path) {
    // Each entry here is a symbolic link named after a descriptor number and pointing to the open
    // file. `path` must therefore be spelled as the kernel gives it, absolute and without links.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error) != path) continue;
        const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        const int fd = std::stoi(entry.path().filename().string());
        // dup3 puts /dev/full under the same number in one step, so the owner of the descriptor
        // goes on writing to it unaware. Close-on-exec is not inherited by the copy and has to be
        // asked for again.
        const bool done = full >= 0 && ::dup3(full, fd, O_CLOEXEC) == fd;
        // Only the extra descriptor is closed; the copy under the old number keeps /dev/full open.
        if (full >= 0) ::close(full);
        return done;
    }
    return false;
}

// The list of captures the archive holds cannot be written: the sending goes on (the archive has the
// captures, they leave the outbox), and the examiner is told once, with the file.
TEST(ArchiveLink, AListOfHeldCapturesThatCannotBeWrittenIsToldOnce) {
    TempFolder folder;
    StoreScp archive;
    ASSERT_TRUE(archive.Start()) << archive.log();
    const std::string save = folder.path() + "gazou/";
    std::filesystem::create_directories(save + "2026");
    const std::string stills[] = {save + "2026/0000123420261218093107.jpg",
                                  save + "2026/0000123420261218093209.jpg"};
    // The stills are real JPEG files, as the link has to make DICOM objects from them before
    // anything can be sent.
    for (const std::string& still : stills) {
        int status = 1;
        CommandOutput(
            "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=64x48 -pix_fmt yuvj420p -frames:v 1 "
            "'" +
                still + "'",
            &status);
        ASSERT_EQ(status, 0);
    }
    // Declared before the link, the mutex and the list outlive it, since the callback holds
    // references to both. The lock covers calls from a thread other than the test's.
    std::mutex mutex;
    std::vector<std::string> told;
    archive::LinkSetup setup;
    setup.dataFolder = folder.path();
    setup.saveFolder = save;
    setup.onWriteFailure = [&](const std::string& error) {
        const std::lock_guard lock(mutex);
        told.push_back(error);
    };
    archive::LinkSettings settings;
    settings.archive = {"ARCHIVE", "127.0.0.1", archive.port(), "VISTREL", FreePort()};
    std::string error;
    const auto link = archive::ArchiveLink::Open(setup, settings, error);
    ASSERT_NE(link, nullptr) << error;
    const std::string heldFile = folder.path() + "archive/held";
    // This has to come after Open, which opens the file, and before Start, so that the very first
    // record already fails.
    ASSERT_TRUE(FillDiskUnder(heldFile));
    link->Start();
    const storage::CaptureTime start{2026, 12, 18, 9, 30, 5};
    for (const std::string& still : stills) {
        ASSERT_TRUE(link->Enqueue(still, start, error)) << error;
        // Waiting for an empty outbox after each still makes the list fail for one capture and
        // then for the other, two separate occasions for telling.
        ASSERT_TRUE(WaitUntil([&] { return link->Status().waiting == 0; })) << link->Status().last_failure;
    }
    // Stopping first keeps the sender from adding another message while the results are counted.
    link->Stop();
    // Both captures arrived, so the failed writes held up neither of them.
    EXPECT_EQ(archive.ReceivedInstances().size(), 2U);
    const std::lock_guard lock(mutex);
    // Two captures could not be recorded, but only one message came.
    ASSERT_EQ(told.size(), 1U);
    EXPECT_NE(told.front().find(heldFile), std::string::npos) << told.front();
}

}  // namespace
