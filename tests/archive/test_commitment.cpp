// Storage commitment against Orthanc started by the test: the sender asks, Orthanc reports on an association
// of its own to the sender's listener, and only then does an item leave the outbox.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/archive_link.h"
#include "archive/commitment_listener.h"
#include "archive/echo.h"
#include "archive/outbox.h"
#include "archive/sender.h"
#include "peers.h"
#include "storage/capture_names.h"

namespace {

using archive::ItemState;
using archive::Outbox;
using archive::OutboxItem;
using archive::Outcome;
using archive::Sender;
using archive::SenderOptions;
using archive::WallClock;

class CommitmentTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(archive.WaitReady()) << archive.log();
        std::string error;
        outbox = Outbox::Open(folder.path() + "outbox", error);
        ASSERT_NE(outbox, nullptr) << error;
        options.settings = {"ARCHIVE", "127.0.0.1", archive.dicom_port(), "VISTREL", ownPort};
        options.objects_folder = folder.path();
        options.storage_commitment = true;
    }

    // Queues a new DICOM still; its SOP instance UID.
    std::string Queue(const std::string& name) { return QueueStill(*outbox, folder.path(), name); }

    TempFolder folder;
    std::uint16_t ownPort = FreePort();
    OrthancArchive archive{"VISTREL", ownPort};
    std::unique_ptr<Outbox> outbox;
    SenderOptions options;
};

TEST_F(CommitmentTest, CommittedItemsLeaveTheOutboxAndAreInTheArchiveOnce) {
    const std::vector<std::string> uids = {Queue("one"), Queue("two"), Queue("three")};
    Sender sender(*outbox, options);
    sender.Start();
    ASSERT_TRUE(WaitUntil([&] { return outbox->Items().empty(); })) << sender.Status().last_failure << "\n"
                                                                    << archive.log();
    for (const std::string& uid : uids) {
        EXPECT_EQ(archive.CountInstances(uid), 1) << uid;
        EXPECT_EQ(archive.TimesReceived(uid), 1) << uid;
    }
    EXPECT_TRUE(sender.Status().last_failure.empty()) << sender.Status().last_failure;
}

TEST_F(CommitmentTest, AStoredItemStaysUntilTheArchiveCommitsToIt) {
    // The sender listens where the archive does not send its reports.
    options.settings.own_port = FreePort();
    const std::string uid = Queue("stored");
    {
        Sender sender(*outbox, options);
        sender.Start();
        ASSERT_TRUE(WaitUntil([&] { return archive.CountInstances(uid) == 1; })) << archive.log();
        // Stored and asked for: the item waits for the report that does not come.
        ASSERT_TRUE(WaitUntil([&] {
            const std::vector<OutboxItem> items = outbox->Items();
            return !items.empty() && items.front().state == ItemState::kAwaitingCommitment &&
                   items.front().next_try > WallClock::now();
        }));
    }
    // After a restart the item still waits for its transaction; listening where the archive reports, the
    // sender asks again and the item leaves without being sent twice.
    outbox.reset();
    std::string error;
    outbox = Outbox::Open(folder.path() + "outbox", error);
    ASSERT_NE(outbox, nullptr) << error;
    ASSERT_EQ(outbox->Items().size(), 1U);
    EXPECT_EQ(outbox->Items().front().state, ItemState::kAwaitingCommitment);
    EXPECT_FALSE(outbox->Items().front().transaction_uid.empty());
    options.settings.own_port = ownPort;
    Sender sender(*outbox, options);
    sender.Start();
    ASSERT_TRUE(WaitUntil([&] { return outbox->Items().empty(); })) << sender.Status().last_failure << "\n"
                                                                    << archive.log();
    EXPECT_EQ(archive.CountInstances(uid), 1);
    EXPECT_EQ(archive.TimesReceived(uid), 1);
}

TEST_F(CommitmentTest, AnItemTheArchiveDoesNotHaveIsSentAgain) {
    // The outbox of a program that crashed while storing: the item counts as stored, but the archive never
    // got it and reports it as missing.
    const std::string uid = Queue("lost");
    OutboxItem lost = outbox->Items().front();
    lost.state = ItemState::kAwaitingCommitment;
    lost.sop_class_uid = DicomValue(folder.path() + "lost.dcm", "SOPClassUID");
    lost.transaction_uid = "2.25.329800735698586629295641978511506172918";
    std::string error;
    ASSERT_TRUE(outbox->Update(lost, error)) << error;

    Sender sender(*outbox, options);
    sender.Start();
    ASSERT_TRUE(WaitUntil([&] { return !outbox->Items().empty() && outbox->Items().front().attempts == 1; }));
    const OutboxItem failed = outbox->Items().front();
    EXPECT_NE(failed.reason.find("did not commit"), std::string::npos) << failed.reason;
    ASSERT_TRUE(WaitUntil([&] { return outbox->Items().empty(); })) << sender.Status().last_failure << "\n"
                                                                    << archive.log();
    EXPECT_EQ(archive.CountInstances(uid), 1);
    EXPECT_EQ(archive.TimesReceived(uid), 1);
}

// The values of a key in a JSON text (string values only).
std::vector<std::string> JsonStrings(const std::string& json, const std::string& key) {
    std::vector<std::string> values;
    const std::string quoted = "\"" + key + "\"";
    for (std::size_t at = json.find(quoted); at != std::string::npos; at = json.find(quoted, at + 1)) {
        const std::size_t open = json.find('"', json.find(':', at + quoted.size()) + 1);
        const std::size_t close = json.find('"', open + 1);
        if (open == std::string::npos || close == std::string::npos) break;
        values.push_back(json.substr(open + 1, close - open - 1));
    }
    return values;
}

// The archive's link asks for commitment under transaction UIDs made under the clinic's UID root, as its
// objects' UIDs are; the archive's record of the requests it took tells what was sent.
TEST_F(CommitmentTest, TheLinksTransactionUidsComeUnderTheClinicsRoot) {
    const std::string root = "1.3.6.1.4.1.99999.42";
    const storage::CaptureTime taken{2026, 12, 18, 10, 15, 30};
    const std::string save = folder.path() + "save/";
    storage::CreateSaveFolders(save, taken.year);
    const std::string still = storage::StillPath(save, 12345678, taken);
    int status = 1;
    const std::string made = CommandOutput(
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=160x120 -frames:v 1 -pix_fmt yuvj420p "
        "'" +
            still + "' 2>&1",
        &status);
    ASSERT_EQ(status, 0) << made;

    archive::LinkSetup setup;
    setup.dataFolder = folder.path();
    setup.saveFolder = save;
    setup.softwareVersion = "test";
    archive::LinkSettings settings;
    settings.archive = options.settings;
    settings.uidRoot = root;
    std::string error;
    const auto link = archive::ArchiveLink::Open(setup, settings, error);
    ASSERT_NE(link, nullptr) << error;
    link->Start();
    ASSERT_TRUE(link->Enqueue(still, {2026, 12, 18, 10, 0, 0}, error)) << error;
    ASSERT_TRUE(WaitUntil([&] { return link->Held(still).has_value(); }))
        << link->Status().last_failure << "\n"
        << archive.log();
    link->Stop();
    EXPECT_EQ(link->Held(still)->sop_instance_uid.rfind(root + ".", 0), 0U)
        << link->Held(still)->sop_instance_uid;
    const std::vector<std::string> transactions =
        JsonStrings(archive.Rest("GET", "/jobs?expand"), "TransactionUid");
    ASSERT_FALSE(transactions.empty()) << archive.Rest("GET", "/jobs?expand");
    for (const std::string& uid : transactions) EXPECT_EQ(uid.rfind(root + ".", 0), 0U) << uid;
}

TEST_F(CommitmentTest, TheListenerTakesReportsFromTheArchiveAlone) {
    archive::CommitmentListener listener(options.settings, [](const archive::CommitmentReport&) {});
    std::string error;
    ASSERT_TRUE(listener.Start(error)) << error;
    // Calling the listener as the archive, and as someone else.
    const archive::ArchiveSettings asArchive = {"VISTREL", "127.0.0.1", ownPort, "ARCHIVE", 0};
    EXPECT_TRUE(archive::Echo(asArchive).ok());
    archive::ArchiveSettings asStranger = asArchive;
    asStranger.own_ae_title = "STRANGER";
    const archive::PeerResult stranger = archive::Echo(asStranger);
    EXPECT_EQ(stranger.outcome, Outcome::kRejected) << stranger.reason;
    EXPECT_NE(stranger.reason.find("Calling AE Title Not Recognized"), std::string::npos) << stranger.reason;
    const auto start = std::chrono::steady_clock::now();
    listener.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

}  // namespace
