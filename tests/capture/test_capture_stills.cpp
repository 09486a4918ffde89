#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "capture/capture_session.h"
#include "capture_session_fixture.h"
#include "storage/capture_names.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using capture::CaptureMessage;
using capture_test::CaptureSessionTest;
using capture_test::WaitUntil;

using CaptureStillsTest = CaptureSessionTest;

TEST_F(CaptureStillsTest, ARequestMadeWhileAStillIsBeingFiledIsServedByTheSecondRule) {
    // Filing the first still takes long (a slow disk, a busy data file): the examiner presses again
    // meanwhile. A press within a second of the first still is dropped, one after it gives a second
    // still, and the live picture never waits for the filing.
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    std::vector<std::string> filed;
    capture::CaptureSessionSetup s = setup();
    s.callbacks.appendCapture = [&](const std::string& path, int) {
        std::unique_lock lock(mutex);
        filed.push_back(path);
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
    };
    auto filedCount = [&] {
        std::lock_guard lock(mutex);
        return filed.size();
    };
    auto release = [&] {
        {
            std::lock_guard lock(mutex);
            released = true;
        }
        changed.notify_all();
    };
    // Declared after the session, so it runs first on every way out: a failed check must not leave the
    // filing held while the session joins its threads.
    capture::CaptureSession session(std::move(s));
    struct Releaser {
        std::function<void()> release;
        ~Releaser() { release(); }
    } releaser{release};
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(WaitUntil([&] { return m_slot.sequence() > 3; }));

    m_state.StillRequest = true;
    ASSERT_TRUE(WaitUntil([&] { return filedCount() == 1; })) << "the first still is being filed";
    const auto firstFiled = std::chrono::steady_clock::now();

    std::this_thread::sleep_for(300ms);
    m_state.StillRequest = true;  // within a second of the first still
    ASSERT_TRUE(WaitUntil([&] { return !m_state.StillRequest.load(); })) << "taken while the still is filed";

    std::this_thread::sleep_until(firstFiled + 1200ms);
    const auto shownBefore = m_slot.sequence();
    m_state.StillRequest = true;  // over a second after it
    ASSERT_TRUE(WaitUntil([&] { return !m_state.StillRequest.load(); })) << "taken while the still is filed";
    EXPECT_TRUE(WaitUntil([&] { return m_slot.sequence() > shownBefore + 5; }))
        << "the live picture goes on while a still is filed";

    release();
    session.stop();
    session.join();

    ASSERT_EQ(filed.size(), 2u) << "the first still and the one pressed a second later; not the one between";
    EXPECT_EQ(session.stats().stillsSaved, 2);
    EXPECT_NE(filed[0], filed[1]);
    EXPECT_LT(filed[0], filed[1]) << "names carry the second they were taken";
    for (const auto& path : filed) EXPECT_EQ(cv::imread(path).size(), cv::Size(160, 120)) << path;
    EXPECT_TRUE(messages().empty());
}

TEST_F(CaptureStillsTest, AStillThatCannotBeWrittenIsNotListedAndIsTold) {
    // Something that is not a file already holds every name a still can get in the next half minute.
    std::set<std::string> blocked;
    const auto now = std::chrono::system_clock::now();
    for (int second = 0; second < 30; ++second) {
        const std::string path = storage::StillPath(
            m_saveFolder, 1234, storage::LocalCaptureTime(now + std::chrono::seconds(second)));
        fs::create_directories(path);
        blocked.insert(path);
    }
    m_index.SetSaveFolder(m_saveFolder);
    capture::CaptureSession session(setup());
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(WaitUntil([&] { return m_slot.sequence() > 3; }));
    m_state.StillRequest = true;
    ASSERT_TRUE(WaitUntil([&] { return !messages().empty(); }));
    const auto shownAtMessage = m_slot.sequence();
    EXPECT_TRUE(WaitUntil([&] { return m_slot.sequence() > shownAtMessage + 5; })) << "capture goes on";
    session.stop();
    session.join();

    const auto told = messages();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, CaptureMessage::kStillNotSaved);
    const std::string prefix = "Failed to save the still image.\n\n";
    ASSERT_EQ(told[0].second.substr(0, prefix.size()), prefix);
    EXPECT_EQ(blocked.count(told[0].second.substr(prefix.size())), 1u) << told[0].second;
    EXPECT_EQ(m_appended, 0) << "a still that is not on disk is never filed";
    EXPECT_EQ(m_listDirty, 0);
    EXPECT_EQ(session.stats().stillsSaved, 0);
    EXPECT_TRUE(m_index.Snapshot().idFileList.empty());
    EXPECT_GE(capture_test::ReadBack(m_state.recordingFile()).first, 10) << "the recording is unharmed";
}

}  // namespace
