// The sender working the outbox off against a real archive (DCMTK's storescp) started and stopped by the
// test.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "archive/outbox.h"
#include "archive/sender.h"
#include "peers.h"

namespace {

using archive::ItemState;
using archive::Outbox;
using archive::OutboxItem;
using archive::Sender;
using archive::SenderOptions;
using archive::SenderStatus;
using archive::WallClock;

// Runs a sender against an outbox on disk and judges it by what stays in the outbox, what the
// archive received and which status the sender reports. The fixture opens the outbox and fills the
// options but leaves the archive stopped, so each test decides whether and when it comes up. Tests
// finish changing the options before they build the sender from them, start it, then poll, since
// sending goes on beside the test. The callbacks and the test body share the recorded lists,
// guarded by one mutex.
class SenderTest : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // The name is appended without a separator, so the folder's path has to end in a slash.
        outbox = Outbox::Open(folder.path() + "outbox", error);
        ASSERT_NE(outbox, nullptr) << error;
        options.settings.archive_ae_title = "ARCHIVE";
        options.settings.host = "127.0.0.1";
        // Read before any test starts the archive, so the port has to stay the same through
        // Start().
        options.settings.port = archive.port();
        options.settings.own_ae_title = "VISTREL";
        options.objects_folder = folder.path();
        options.on_change = [this](const SenderStatus& status) {
            const std::lock_guard lock(mutex);
            reported.push_back(status);
        };
    }

    // Queues a new DICOM still (its object file relative to the objects folder); its SOP instance UID.
    std::string Queue(const std::string& name) { return QueueStill(*outbox, folder.path(), name); }

    std::vector<SenderStatus> Reported() {
        const std::lock_guard lock(mutex);
        return reported;
    }

    // Members are destroyed in reverse order, so the outbox goes before the folder that holds its
    // files. A test's local sender is gone before all of them, which keeps the callbacks' captured
    // this valid.
    TempFolder folder;
    StoreScp archive;
    std::unique_ptr<Outbox> outbox;
    SenderOptions options;
    std::mutex mutex;
    std::vector<SenderStatus> reported;
};

TEST_F(SenderTest, EveryItemIsSentAndLeavesTheOutbox) {
    ASSERT_TRUE(archive.Start()) << archive.log();
    std::vector<std::string> uids = {Queue("one"), Queue("two"), Queue("three")};
    Sender sender(*outbox, options);
    sender.Start();
    ASSERT_TRUE(WaitUntil([&] { return outbox->Items().empty(); })) << sender.Status().last_failure;
    std::vector<std::string> received = archive.ReceivedInstances();
    // Both lists are sorted, so this checks which instances arrived, not their order.
    std::sort(received.begin(), received.end());
    std::sort(uids.begin(), uids.end());
    EXPECT_EQ(received, uids);
    EXPECT_EQ(sender.Status(), SenderStatus{});
}

TEST_F(SenderTest, AnArchiveWithoutStorageCommitmentConfirmsByStoring) {
    ASSERT_TRUE(archive.Start()) << archive.log();
    options.storage_commitment = true;
    options.settings.own_port = FreePort();
    std::vector<std::string> held;
    // Fills a list declared before the sender, so it outlives every call.
    options.on_held = [&](const OutboxItem& item) {
        const std::lock_guard lock(mutex);
        held.push_back(item.sop_instance_uid);
    };
    const std::vector<std::string> uids = {Queue("one"), Queue("two")};
    Sender sender(*outbox, options);
    sender.Start();
    ASSERT_TRUE(WaitUntil([&] { return outbox->Items().empty(); })) << sender.Status().last_failure;
    EXPECT_EQ(archive.ReceivedInstances().size(), 2U);
    // Declared after the sender and so released before the sender is destroyed; a callback waiting
    // for the mutex then cannot hold up its end.
    const std::lock_guard lock(mutex);
    // Unsorted here: the items must be reported in the order they were queued.
    EXPECT_EQ(held, uids);
}

TEST_F(SenderTest, AFailedItemDoesNotBlockTheItemsAfterIt) {
    ASSERT_TRUE(archive.Start()) << archive.log();
    std::string error;
    // No gone.dcm is ever written, so this item fails on its own while the archive is up.
    const OutboxItem missing =
        *outbox->Add({"gone.jpg", "gone.dcm", "", "1.2.3.4", ""}, WallClock::now(), error);
    const std::string uid = Queue("after");
    Sender sender(*outbox, options);
    sender.Start();
    // Two items were queued; one left means the good one went out and the failed one stayed.
    ASSERT_TRUE(WaitUntil([&] { return outbox->Items().size() == 1; })) << sender.Status().last_failure;
    EXPECT_EQ(archive.ReceivedInstances(), std::vector<std::string>{uid});
    const OutboxItem failed = outbox->Items().front();
    EXPECT_EQ(failed.id, missing.id);
    EXPECT_EQ(failed.state, ItemState::kFailed);
    EXPECT_EQ(failed.attempts, 1);
    EXPECT_NE(failed.reason.find(folder.path() + "gone.dcm"), std::string::npos) << failed.reason;
    EXPECT_GT(failed.next_try, WallClock::now());
    // A failed item still counts as waiting.
    EXPECT_EQ(sender.Status().waiting, 1U);
}

TEST_F(SenderTest, AnItemQueuedWhileTheArchiveIsDownIsSentOnceItIsUp) {
    const std::string uid = Queue("later");
    Sender sender(*outbox, options);
    sender.Start();
    // Nothing listens on the port yet, so the first attempt is refused.
    ASSERT_TRUE(WaitUntil([&] { return !sender.Status().last_failure.empty(); }));
    const SenderStatus down = sender.Status();
    EXPECT_EQ(down.waiting, 1U);
    EXPECT_NE(down.last_failure.find("refused"), std::string::npos) << down.last_failure;
    EXPECT_TRUE(down.failing_since);
    EXPECT_EQ(outbox->Items().front().state, ItemState::kFailed);

    ASSERT_TRUE(archive.Start()) << archive.log();
    // Nobody tells the sender that the archive is up; its own retry has to find out.
    ASSERT_TRUE(WaitUntil([&] { return outbox->Items().empty(); })) << sender.Status().last_failure;
    EXPECT_EQ(archive.ReceivedInstances(), std::vector<std::string>{uid});
    EXPECT_EQ(sender.Status(), SenderStatus{});
    // The window was told of the failure and then of the recovery.
    const std::vector<SenderStatus> told = Reported();
    ASSERT_GE(told.size(), 2U);
    EXPECT_FALSE(told.front().last_failure.empty());
    EXPECT_EQ(told.back(), SenderStatus{});
}

TEST_F(SenderTest, WhatARestartFindsInTheOutboxIsSent) {
    const std::string uid = Queue("restart");
    {
        // The scope ends the first sender before the outbox it refers to is closed.
        Sender sender(*outbox, options);
        sender.Start();
        ASSERT_TRUE(WaitUntil([&] { return !sender.Status().last_failure.empty(); }));
    }
    // Closes the outbox before the same folder is opened again.
    outbox.reset();
    std::string error;
    outbox = Outbox::Open(folder.path() + "outbox", error);
    ASSERT_NE(outbox, nullptr) << error;
    ASSERT_EQ(outbox->Items().size(), 1U);
    // The count can only come from disk, so the failed attempt survived the reopening.
    EXPECT_EQ(outbox->Items().front().attempts, 1);

    ASSERT_TRUE(archive.Start()) << archive.log();
    Sender sender(*outbox, options);
    sender.Start();
    ASSERT_TRUE(WaitUntil([&] { return outbox->Items().empty(); })) << sender.Status().last_failure;
    EXPECT_EQ(archive.ReceivedInstances(), std::vector<std::string>{uid});
}

// Stopping while the archive is down (the sender pauses between attempts) or silent (a listener that takes
// the connection and never answers, so the sender waits on the network).
struct Situation {
    // Becomes the end of the test's name, so only letters, digits and underscores fit.
    const char* name;
    bool silent;
};

class SenderStopTest : public SenderTest, public testing::WithParamInterface<Situation> {};

TEST_P(SenderStopTest, StopEndsTheSenderPromptly) {
    // Declared before the sender, so it keeps listening until the sender is gone.
    SilentListener silent;
    if (GetParam().silent) options.settings.port = silent.port();
    Queue("stuck");
    Sender sender(*outbox, options);
    sender.Start();
    // Time to get stuck: pausing after a refused attempt, or waiting for the listener's answer.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const auto start = std::chrono::steady_clock::now();
    sender.Stop();
    // Well below the association timeout (10 s) and the first retry delay (5 s).
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    // Stopping gives up the attempt, not the item.
    EXPECT_EQ(outbox->Items().size(), 1U);
}

INSTANTIATE_TEST_SUITE_P(Situations, SenderStopTest,
                         testing::Values(Situation{"ArchiveDown", false}, Situation{"ArchiveSilent", true}),
                         [](const testing::TestParamInfo<Situation>& param) { return param.param.name; });

}  // namespace
