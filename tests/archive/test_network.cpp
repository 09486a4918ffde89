// Echo and store against real archives started by the test: DCMTK's storescp and Orthanc on loopback.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "archive/echo.h"
#include "archive/network_stop.h"
#include "archive/store.h"
#include "peers.h"

namespace {

using archive::ArchiveSettings;
using archive::Outcome;
using archive::PeerResult;

// Points every test at loopback, so a test supplies only the port that its archive or listener
// took. The called title can be replaced, which is how one test provokes a rejection while all
// else stays equal.
ArchiveSettings Settings(std::uint16_t port, std::string archiveAe = "ARCHIVE") {
    ArchiveSettings settings;
    settings.archive_ae_title = std::move(archiveAe);
    settings.host = "127.0.0.1";
    settings.port = port;
    settings.own_ae_title = "VISTREL";
    return settings;
}

std::string Describe(const PeerResult& result) {
    return std::string(archive::OutcomeName(result.outcome)) + ": " + result.reason;
}

// Each test gets its own folder and one freshly made DICOM file. The UID is read back from that
// file, so it is the identity an archive must report after a store.
class NetworkTest : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so a missing program shows up
        // here by itself and not as a confusing network outcome later.
        ASSERT_FALSE(FindProgram("storescp").empty());
        ASSERT_FALSE(FindProgram("Orthanc").empty());
        object = MakeDicomFile(folder.path(), "still");
        ASSERT_FALSE(object.empty()) << ReadFileBytes(folder.path() + "still.log");
        instance = DicomValue(object, "SOPInstanceUID");
        ASSERT_FALSE(instance.empty());
    }
    TempFolder folder;
    std::string object;
    std::string instance;
};

TEST_F(NetworkTest, EchoAnsweredByARunningArchive) {
    StoreScp archive;
    ASSERT_TRUE(archive.Start()) << archive.log();
    const PeerResult result = archive::Echo(Settings(archive.port()));
    EXPECT_TRUE(result.ok()) << Describe(result);
}

TEST_F(NetworkTest, EchoToAPortNobodyListensOnIsRefused) {
    const PeerResult result = archive::Echo(Settings(FreePort()));
    EXPECT_EQ(result.outcome, Outcome::kRefused) << Describe(result);
    EXPECT_NE(result.reason.find("refused"), std::string::npos) << result.reason;
}

TEST_F(NetworkTest, EchoToAnUnknownHostHasNoRoute) {
    ArchiveSettings settings = Settings(104);
    // The top-level domain .invalid is reserved and never resolves, so the echo fails at the name
    // lookup and the port plays no part.
    settings.host = "archive.vistrel-test.invalid";
    const PeerResult result = archive::Echo(settings);
    EXPECT_EQ(result.outcome, Outcome::kNoRoute) << Describe(result);
}

TEST_F(NetworkTest, EchoCallingTheWrongAeTitleIsRejectedWithTheArchivesReason) {
    OrthancArchive archive("VISTREL", FreePort());
    ASSERT_TRUE(archive.WaitReady()) << archive.log();
    // The same archive first accepts the default title, so the rejection that follows can only
    // come from the changed one.
    ASSERT_TRUE(archive::Echo(Settings(archive.dicom_port())).ok());
    const PeerResult result = archive::Echo(Settings(archive.dicom_port(), "NOT_THE_ARCHIVE"));
    EXPECT_EQ(result.outcome, Outcome::kRejected) << Describe(result);
    EXPECT_NE(result.reason.find("Called AE Title Not Recognized"), std::string::npos) << result.reason;
}

TEST_F(NetworkTest, EchoToAListenerThatNeverAnswersTimesOut) {
    SilentListener silent;
    ASSERT_NE(silent.port(), 0);
    const PeerResult result = archive::Echo(Settings(silent.port()));
    EXPECT_EQ(result.outcome, Outcome::kTimeout) << Describe(result);
}

TEST_F(NetworkTest, AStopBreaksOffAnEchoWaitingForASilentListener) {
    SilentListener silent;
    archive::NetworkStop stop;
    // The delay gives the echo time to connect and start waiting, so the stop has to interrupt a
    // wait in progress. The thread uses the local stop object by reference, so it must be joined
    // before the test returns; destroying a joinable thread would also end the process.
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop.Stop();
    });
    const auto start = std::chrono::steady_clock::now();
    const PeerResult result = archive::Echo(Settings(silent.port()), &stop);
    const auto took = std::chrono::steady_clock::now() - start;
    stopper.join();
    EXPECT_EQ(result.outcome, Outcome::kStopped) << Describe(result);
    // Far below the association timeout: the stop, not the timeout, ended it.
    EXPECT_LT(took, std::chrono::seconds(5));
}

TEST_F(NetworkTest, StoredFileArrivesInStorescpsFolder) {
    StoreScp archive;
    ASSERT_TRUE(archive.Start()) << archive.log();
    const PeerResult result = archive::Store(Settings(archive.port()), object);
    ASSERT_TRUE(result.ok()) << Describe(result);
    EXPECT_EQ(archive.ReceivedInstances(), std::vector<std::string>{instance});
}

TEST_F(NetworkTest, StoredFileIsInOrthanc) {
    OrthancArchive archive("VISTREL", FreePort());
    ASSERT_TRUE(archive.WaitReady()) << archive.log();
    // Checked before the store, so that the count of 1 afterwards can only come from this sending.
    ASSERT_EQ(archive.CountInstances(instance), 0);
    const PeerResult result = archive::Store(Settings(archive.dicom_port()), object);
    ASSERT_TRUE(result.ok()) << Describe(result);
    EXPECT_EQ(archive.CountInstances(instance), 1);
    // The number of instances held need not reveal a repeated sending of the same UID, so the
    // sendings are counted too.
    EXPECT_EQ(archive.TimesReceived(instance), 1);
}

TEST_F(NetworkTest, AnArchiveThatCannotKeepTheObjectAnswersWithItsFailureStatus) {
    StoreScp archive;
    ASSERT_TRUE(archive.Start()) << archive.log();
    // Its output folder is gone: it has nowhere to write what it receives.
    std::filesystem::remove_all(archive.received());
    const PeerResult result = archive::Store(Settings(archive.port()), object);
    EXPECT_EQ(result.outcome, Outcome::kStatus) << Describe(result);
    // The archive accepted the association and answered with a DICOM status, so the failure
    // concerns this object and must not be taken for an unreachable archive.
    EXPECT_EQ(result.status, 0xA700) << Describe(result);
    EXPECT_NE(result.reason.find("Refused: OutOfResources"), std::string::npos) << result.reason;
    EXPECT_FALSE(result.archive_unreachable());
}

TEST_F(NetworkTest, AnArchiveThatTakesNoJpegDoesNotAcceptTheObject) {
    StoreScp archive;
    ASSERT_TRUE(archive.Start({})) << archive.log();  // uncompressed transfer syntaxes only
    const PeerResult result = archive::Store(Settings(archive.port()), object);
    // The refusal comes from the negotiation of transfer syntaxes, before any object data is sent,
    // which is why the archive's folder stays empty.
    EXPECT_EQ(result.outcome, Outcome::kNotAccepted) << Describe(result);
    EXPECT_TRUE(archive.ReceivedInstances().empty());
}

TEST_F(NetworkTest, AMissingObjectFileIsToldFromANetworkFailure) {
    StoreScp archive;
    ASSERT_TRUE(archive.Start()) << archive.log();
    // The archive is up and listening here, so the missing file is the only thing that can fail.
    // The reason must name the path.
    const PeerResult result = archive::Store(Settings(archive.port()), folder.path() + "gone.dcm");
    EXPECT_EQ(result.outcome, Outcome::kNoFile) << Describe(result);
    EXPECT_FALSE(result.archive_unreachable());
    EXPECT_NE(result.reason.find(folder.path() + "gone.dcm"), std::string::npos) << result.reason;
}

}  // namespace

namespace {

// The connections of the program's own transport layer send each request at once, without Nagle's delay.
TEST(NetworkStopLayer, ItsConnectionsSendWithoutDelay) {
    // The socket is never connected: TCP_NODELAY can be set and read without a peer. It is off on
    // a new socket, so the value 1 read below comes from Register.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    archive::NetworkStop stop;
    stop.Register(fd);
    int on = 0;
    socklen_t length = sizeof on;
    ASSERT_EQ(::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, &length), 0);
    EXPECT_EQ(on, 1);
    // Unregistered before it is closed, because the system may give the same descriptor number to
    // another file or socket right after the close.
    stop.Unregister(fd);
    ::close(fd);
}

}  // namespace
