// The sender keeps one association with the archive across consecutive items, against real archives
// (storescp, Orthanc) that count the associations in their logs; an archive killed between or during items
// still ends up with every item once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "archive/outbox.h"
#include "archive/sender.h"
#include "dicom/still_object.h"
#include "dicom/uids.h"
#include "dicom/video_object.h"
#include "peers.h"
#include "storage/capture_names.h"

namespace {

using archive::ItemState;
using archive::Outbox;
using archive::OutboxItem;
using archive::Sender;
using archive::SenderOptions;
using archive::SenderStatus;
using archive::WallClock;

constexpr int kKeptPatient = 12345678;
const storage::CaptureTime kKeptExamination{2026, 12, 18, 9, 30, 0};

int Occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The kinds of object the tests queue: the program's own stills and recordings, and a secondary capture
// (DCMTK's img2dcm), a kind the sender does not propose unasked.
enum class Kind { kStill, kRecording, kOther };

class KeptAssociationTest : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        outbox = Outbox::Open(folder.path() + "outbox", error);
        ASSERT_NE(outbox, nullptr) << error;
        dicom::UidSeed seed{};
        ASSERT_TRUE(dicom::RandomBytes(seed));
        uids = dicom::UidMaker::Make("2.25", seed, error);
        ASSERT_TRUE(uids) << error;
        storage::CreateSaveFolders(save(), kKeptExamination.year);
        options.settings = {"ARCHIVE", "127.0.0.1", 0, "VISTREL", 0};
        options.objects_folder = folder.path();
        options.on_change = [this](const SenderStatus& status) {
            const std::lock_guard lock(mutex);
            if (!status.last_failure.empty()) failures.push_back(status.last_failure);
        };
    }

    std::string save() const { return folder.path() + "save/"; }

    // Makes an object of that kind and queues it; its SOP instance UID, empty when it could not be made.
    std::string Queue(Kind kind) {
        const int n = ++made;
        storage::CaptureTime taken = kKeptExamination;
        taken.minute += n;
        const std::string object = "object" + std::to_string(n) + ".dcm";
        std::string capture;
        std::string uid;
        if (kind == Kind::kOther) {
            const std::string file = MakeDicomFile(folder.path(), "other" + std::to_string(n));
            if (file.empty()) return "";
            std::filesystem::rename(file, folder.path() + object);
            uid = DicomValue(folder.path() + object, "SOPInstanceUID");
            capture = "other" + std::to_string(n) + ".jpg";
        } else {
            const bool still = kind == Kind::kStill;
            dicom::CaptureObjectInput input;
            // A recording as it is kept (RecordingPath names it while it is being recorded).
            input.capturePath = still ? storage::StillPath(save(), kKeptPatient, taken)
                                      : storage::YearFolder(save(), taken.year) + "/" +
                                            storage::CaptureFileName(kKeptPatient, taken.year, taken, ".wmv");
            const std::string tool =
                still ? "-frames:v 1 -pix_fmt yuvj420p -q:v 3 '" : "-t 1 -r 10 -c:v wmv2 -f asf '";
            int status = 1;
            const std::string log =
                CommandOutput("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=160x120 " + tool +
                                  input.capturePath + "' 2>&1",
                              &status);
            EXPECT_EQ(status, 0) << log;
            input.examinationStart = kKeptExamination;
            input.studyUid = uids->StudyUid("12345678", kKeptExamination);
            input.seriesUid = uids->SeriesUid("12345678", kKeptExamination);
            input.instanceUid = uid = uids->FreshInstanceUid();
            const dicom::ObjectResult result = still ? dicom::WriteStillObject(input, folder.path() + object)
                                                     : dicom::WriteVideoObject(input, folder.path() + object);
            EXPECT_TRUE(result.ok()) << result.error;
            if (!result.ok()) return "";
            capture = storage::RelativePathOf(input.capturePath);
        }
        std::string error;
        EXPECT_TRUE(outbox->Add({capture, object, "", uid, ""}, WallClock::now(), error)) << error;
        return uid;
    }

    std::vector<std::string> Failures() {
        const std::lock_guard lock(mutex);
        return failures;
    }

    TempFolder folder;
    std::unique_ptr<Outbox> outbox;
    std::optional<dicom::UidMaker> uids;
    SenderOptions options;
    int made = 0;
    std::mutex mutex;
    std::vector<std::string> failures;
};

struct KeptCase {
    const char* name;
    std::vector<Kind> items;
    int associations;
    friend void PrintTo(const KeptCase& c, std::ostream* out) { *out << c.name; }
};

class KeptAssociationCases : public KeptAssociationTest, public testing::WithParamInterface<KeptCase> {};

// The items go over as few associations as their kinds allow, and the last one is released (not aborted)
// once nothing more is due, while the sender goes on running.
TEST_P(KeptAssociationCases, ConsecutiveItemsShareAnAssociationReleasedOnceNothingIsDue) {
    StoreScp archive;
    ASSERT_TRUE(archive.Start({"+xa", "-v"})) << archive.log();
    options.settings.port = archive.port();
    std::vector<std::string> sent;
    for (const Kind kind : GetParam().items) {
        sent.push_back(Queue(kind));
        ASSERT_FALSE(sent.back().empty());
    }
    Sender sender(*outbox, options);
    sender.Start();
    ASSERT_TRUE(WaitUntil([&] { return outbox->Items().empty(); })) << sender.Status().last_failure;
    const int expected = GetParam().associations;
    ASSERT_TRUE(WaitUntil([&] { return Occurrences(archive.log(), "Association Release") == expected; }))
        << archive.log();
    const std::string log = archive.log();
    // (Received is also told of the connection that saw whether it listens.)
    EXPECT_EQ(Occurrences(log, "Association Acknowledged"), expected) << log;
    EXPECT_EQ(Occurrences(log, "Abort"), 0) << log;
    EXPECT_EQ(Occurrences(log, "Received Store Request"), static_cast<int>(sent.size())) << log;
    std::vector<std::string> received = archive.ReceivedInstances();
    std::sort(received.begin(), received.end());
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(received, sent);
    EXPECT_EQ(Failures(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, KeptAssociationCases,
    testing::Values(
        KeptCase{"StillsAndARecording", {Kind::kStill, Kind::kRecording, Kind::kStill, Kind::kStill}, 1},
        // The other kind needs a context of its own: a new association, which proposes it besides the
        // program's own kinds, so the still after it goes over it too.
        KeptCase{"AnotherKindOpensOneMore", {Kind::kStill, Kind::kOther, Kind::kOther, Kind::kStill}, 2}),
    [](const testing::TestParamInfo<KeptCase>& param) { return param.param.name; });

// With storage commitment the requests go over the stores' association: one association for the whole run.
TEST_F(KeptAssociationTest, CommitmentRequestsGoOverTheStoresAssociation) {
    const std::uint16_t ownPort = FreePort();
    OrthancArchive archive("VISTREL", ownPort, {.verbose = true, .onReceived = {}});
    ASSERT_TRUE(archive.WaitReady()) << archive.log();
    options.settings = {"ARCHIVE", "127.0.0.1", archive.dicom_port(), "VISTREL", ownPort};
    options.storage_commitment = true;
    const std::vector<std::string> sent = {Queue(Kind::kStill), Queue(Kind::kRecording), Queue(Kind::kStill)};
    for (const std::string& uid : sent) ASSERT_FALSE(uid.empty());
    Sender sender(*outbox, options);
    sender.Start();
    ASSERT_TRUE(WaitUntil([&] { return outbox->Items().empty(); })) << sender.Status().last_failure << "\n"
                                                                    << archive.log();
    for (const std::string& uid : sent) EXPECT_EQ(archive.CountInstances(uid), 1) << uid;
    ASSERT_TRUE(WaitUntil([&] {
        return Occurrences(archive.log(), "Association Release with AET VISTREL") > 0;
    })) << archive.log();
    const std::string log = archive.log();
    EXPECT_EQ(Occurrences(log, "Association Received from AET VISTREL"), 1) << log;
    EXPECT_EQ(Occurrences(log, "Association Aborted"), 0) << log;
    EXPECT_EQ(Failures(), std::vector<std::string>());
}

// The archive is killed and started again between two items, while the sender holds the association: the
// next item goes over a new association at once, without a failed attempt.
TEST_F(KeptAssociationTest, AnArchiveRestartedBetweenItemsCostsNoAttempt) {
    StoreScp archive;
    ASSERT_TRUE(archive.Start()) << archive.log();
    options.settings.port = archive.port();
    std::vector<std::string> sent = {Queue(Kind::kStill), Queue(Kind::kStill), Queue(Kind::kStill)};
    for (const std::string& uid : sent) ASSERT_FALSE(uid.empty());
    bool restarted = false;
    bool restartedInTime = false;
    options.on_held = [&](const OutboxItem& item) {
        // On the sender's thread, so nothing is sent meanwhile.
        if (restarted || item.sop_instance_uid != sent.front()) return;
        restarted = true;
        archive.Stop();
        restartedInTime = archive.Start();
    };
    Sender sender(*outbox, options);
    sender.Start();
    ASSERT_TRUE(WaitUntil([&] { return outbox->Items().empty(); })) << sender.Status().last_failure;
    sender.Stop();
    EXPECT_TRUE(restarted);
    EXPECT_TRUE(restartedInTime);
    std::vector<std::string> received = archive.ReceivedInstances();
    std::sort(received.begin(), received.end());
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(received, sent);
    EXPECT_EQ(Failures(), std::vector<std::string>());
}

// The archive dies while it takes an item (after the object came, before it answered) and comes back: the
// item is sent again on a fresh association, the items after it too, and the archive holds each once.
TEST_F(KeptAssociationTest, AnArchiveKilledDuringAnItemGetsEveryItemOnce) {
    const std::string first = Queue(Kind::kStill);
    const std::string victim = Queue(Kind::kStill);
    const std::string last = Queue(Kind::kStill);
    for (const std::string& uid : {first, victim, last}) ASSERT_FALSE(uid.empty());
    const std::string killed = folder.path() + "killed";
    // Orthanc kills itself the first time it receives the victim (the shell's parent is Orthanc), before it
    // stores or answers.
    std::string suicide =
        "  if dicom.SOPInstanceUID == 'VICTIM' and io.open('KILLED') == nil then\n"
        "    io.open('KILLED', 'w'):close()\n"
        "    os.execute('kill -9 $PPID')\n"
        "  end\n";
    for (const auto& [name, value] : {std::pair{"VICTIM", victim}, std::pair{"KILLED", killed}}) {
        for (std::size_t at = suicide.find(name); at != std::string::npos; at = suicide.find(name))
            suicide.replace(at, std::string(name).size(), value);
    }
    OrthancArchive archive("VISTREL", FreePort(), {.verbose = false, .onReceived = suicide});
    ASSERT_TRUE(archive.WaitReady()) << archive.log();
    options.settings.port = archive.dicom_port();
    Sender sender(*outbox, options);
    sender.Start();
    ASSERT_TRUE(WaitUntil([&] { return !archive.running(); })) << archive.log();
    EXPECT_TRUE(std::filesystem::exists(killed));
    // The victim failed: the connection broke off in the middle.
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<OutboxItem> items = outbox->Items();
        return std::any_of(items.begin(), items.end(), [&](const OutboxItem& item) {
            return item.sop_instance_uid == victim && item.state == ItemState::kFailed;
        });
    }));
    archive.Restart();
    ASSERT_TRUE(archive.WaitReady()) << archive.log();
    ASSERT_TRUE(WaitUntil([&] { return outbox->Items().empty(); })) << sender.Status().last_failure << "\n"
                                                                    << archive.logs();
    for (const std::string& uid : {first, victim, last}) EXPECT_EQ(archive.CountInstances(uid), 1) << uid;
    // Killed before it wrote the victim down: every sending that reached the archive whole counts.
    for (const std::string& uid : {first, victim, last}) EXPECT_EQ(archive.TimesReceived(uid), 1) << uid;
    EXPECT_EQ(sender.Status(), SenderStatus{});
}

// Stopped while it holds an association and makes the next item's object: the stop ends both at once and
// the association is released, not aborted.
TEST_F(KeptAssociationTest, AStopWhileAnAssociationIsHeldEndsPromptly) {
    StoreScp archive;
    ASSERT_TRUE(archive.Start({"+xa", "-v"})) << archive.log();
    options.settings.port = archive.port();
    const std::string sent = Queue(Kind::kStill);
    ASSERT_FALSE(sent.empty());
    std::string error;
    ASSERT_TRUE(outbox->Add({"later.jpg", "later.dcm", "", "2.25.7", ""}, WallClock::now(), error)) << error;
    std::atomic<bool> making{false};
    options.prepare = [&](const OutboxItem&, const std::string&, std::stop_token stop) {
        making = true;
        std::mutex waiting;
        std::condition_variable_any never;
        std::unique_lock lock(waiting);
        never.wait(lock, stop, [] { return false; });
        // As an encode does, it takes a moment to end its frame.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return archive::Preparation{archive::Preparation::Result::kStopped, ""};
    };
    Sender sender(*outbox, options);
    sender.Start();
    ASSERT_TRUE(WaitUntil([&] { return making.load(); }));
    // The first item went over the association the sender holds while it makes the second one's object.
    EXPECT_EQ(archive.ReceivedInstances(), std::vector<std::string>{sent});
    const auto ended = [&] {
        const std::string log = archive.log();
        return Occurrences(log, "Association Release") + Occurrences(log, "Abort");
    };
    EXPECT_EQ(Occurrences(archive.log(), "Association Acknowledged"), 1) << archive.log();
    EXPECT_EQ(ended(), 0) << archive.log();
    const auto start = std::chrono::steady_clock::now();
    sender.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_TRUE(WaitUntil([&] { return ended() == 1; })) << archive.log();
    EXPECT_EQ(Occurrences(archive.log(), "Association Release"), 1) << archive.log();
    EXPECT_EQ(outbox->Items().size(), 1U);
}

}  // namespace
