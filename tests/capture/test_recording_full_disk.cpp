#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "capture/capture_session.h"
#include "capture/recording_room.h"
#include "capture_session_fixture.h"
#include "storage/settings.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using capture::CaptureMessage;
using capture_test::CaptureSessionTest;
using capture_test::WaitUntil;

std::uint64_t FreeBytes(const fs::path& folder) {
    struct statvfs vfs {};
    if (::statvfs(folder.c_str(), &vfs) != 0) return 0;
    return static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

// Fills the file system holding `folder` until no more than `leave` bytes are free.
void Fill(const fs::path& folder, std::uint64_t leave) {
    const int fd = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    const std::vector<char> block(4096, 'x');
    while (FreeBytes(folder) > leave) {
        const std::uint64_t room = FreeBytes(folder) - leave;
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), room));
        if (::write(fd, block.data(), n) <= 0) break;
    }
    ::close(fd);
}

// The examination's save folder on a small disk of its own (a 2 MB tmpfs); skipped where mounting is
// not permitted.
class FullDiskTest : public CaptureSessionTest {
protected:
    void SetUp() override {
        CaptureSessionTest::SetUp();
        m_disk = m_dir / "disk";
        fs::create_directories(m_disk);
        if (::mount("tmpfs", m_disk.c_str(), "tmpfs", 0, "size=2m") != 0)
            GTEST_SKIP() << "mounting a small file system is not permitted here";
        m_mounted = true;
        m_saveFolder = (m_disk / "save").string() + "/";
        fs::create_directories(m_saveFolder);
        m_settings.Set(storage::kSaveFolder, m_saveFolder);
        m_index.SetSaveFolder(m_saveFolder);
    }
    void TearDown() override {
        if (m_mounted) ::umount2(m_disk.c_str(), MNT_DETACH);
        CaptureSessionTest::TearDown();
    }

    // A camera whose every frame is new noise: the recording takes a few hundred KB a second.
    static capture::FrameSourceOpener Noise(cv::Size size) {
        return Scripted([size](int, cv::Mat& f) {
            f.create(size, CV_8UC3);
            cv::randu(f, 0, 255);
            return true;
        });
    }

    // Runs the examination until the recording's failure has been told and the live picture has gone
    // on well past it, pressing for a still after it; then stops.
    void RunPastTheFailure(capture::CaptureSession& session) {
        ASSERT_TRUE(session.start());
        ASSERT_TRUE(WaitUntil([&] { return messageCount(CaptureMessage::kRecordingFailed) > 0; }))
            << "the recording's failure is told while the examination runs";
        m_shownAtFailure = m_slot.sequence();
        m_state.StillRequest = true;
        EXPECT_TRUE(WaitUntil([&] { return messageCount(CaptureMessage::kStillNotSaved) > 0; }));
        // Half a second more, past the still, with a second press over a second after the first.
        std::this_thread::sleep_for(1100ms);
        m_state.StillRequest = true;
        EXPECT_TRUE(WaitUntil([&] { return messageCount(CaptureMessage::kStillNotSaved) > 1; }));
        m_shownAtStop = m_slot.sequence();
        EXPECT_TRUE(session.running()) << "the loop goes on";
        session.stop();
        session.join();
    }

    void ExpectToldOnceAndCaptureWentOn() {
        const std::string recording = m_state.recordingFile();
        EXPECT_EQ(messageCount(CaptureMessage::kRecordingFailed), 1) << "told once";
        for (const auto& [kind, text] : messages()) {
            if (kind == CaptureMessage::kRecordingFailed)
                EXPECT_EQ(text, "Failed to write the video file.\n\n" + recording);
            else
                EXPECT_EQ(kind, CaptureMessage::kStillNotSaved) << text;
        }
        EXPECT_EQ(messageCount(CaptureMessage::kStillNotSaved), 2) << "every still that failed is told";
        // About 1.1 s of a 30 fps camera after the failure: the live picture neither stopped nor stuttered.
        EXPECT_GT(m_shownAtStop, m_shownAtFailure + 25);
        EXPECT_EQ(m_appended, 0) << "stills that are not on disk are not filed";
        EXPECT_TRUE(m_index.Snapshot().idFileList.empty());
        EXPECT_EQ(m_ended, 1);
    }

    fs::path m_disk;
    bool m_mounted = false;
    std::uint64_t m_shownAtFailure = 0, m_shownAtStop = 0;
};

TEST_F(FullDiskTest, ADiskFullFromTheStartIsToldOnceAndCaptureGoesOn) {
    Fill(m_disk, 0);
    capture::CaptureSession session(setup(Noise({160, 120})));
    RunPastTheFailure(session);
    ExpectToldOnceAndCaptureWentOn();
    EXPECT_EQ(fs::file_size(m_state.recordingFile()), 0u) << "the writer opened the file and wrote nothing";
}

TEST_F(FullDiskTest, ADiskThatFillsDuringTheRecordingIsToldOnceAndCaptureGoesOn) {
    // Room for a few seconds of recording: the file grows first, and the failure is told when the disk
    // fills, not before.
    Fill(m_disk, 1024 * 1024);
    capture::CaptureSessionSetup s = setup(Noise({160, 120}));
    std::atomic<std::int64_t> recordedAtFailure{-1};
    const auto record = s.callbacks.showMessage;
    s.callbacks.showMessage = [&](CaptureMessage kind, const std::string& text) {
        if (kind == CaptureMessage::kRecordingFailed) {
            std::error_code ec;
            recordedAtFailure = static_cast<std::int64_t>(fs::file_size(m_state.recordingFile(), ec));
        }
        record(kind, text);
    };
    capture::CaptureSession session(std::move(s));
    RunPastTheFailure(session);
    ExpectToldOnceAndCaptureWentOn();
    EXPECT_GE(recordedAtFailure.load(), 512 * 1024) << "the recording went on while the disk had room";
    EXPECT_GT(m_shownAtFailure, 10u);
    EXPECT_LT(FreeBytes(m_disk), capture::kRecordingWriteRoom);
}

}  // namespace
