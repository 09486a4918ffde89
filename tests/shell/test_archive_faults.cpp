// Faults on the way to a real archive (Orthanc, started by the test): the archive killed while a recording's
// video object is being stored and started again on the same storage, and the real program killed with -9
// while a capture is being stored and the rest wait. Each time every capture reaches the archive, the archive
// holds each once, and the outbox ends empty.
//
// The moment of the kill is chosen by a relay on loopback between the program and the archive: it passes
// every byte both ways, reads the DICOM messages, and stops passing them at a chosen point of a chosen
// message: before the last part of an object (the archive has the store's command and the first parts of
// the object, and the program is blocked sending the rest), or before the archive's answer to the store (it
// has stored the object). A second relay does the same to the archive's storage commitment reports. So the
// kill lands where it is meant to, with no guess at how long anything takes.
#include <poll.h>
#include <sys/eventfd.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QTest>

#include "archive/capture_item.h"
#include "archive/dicom_peers.h"
#include "archive/outbox.h"
#include "archive/sender_status.h"
#include "clip_fixture.h"
#include "runner/qtest_main.h"
#include "shell/main_window.h"
#include "shell_test_support.h"
#include "storage/settings.h"

using testing_support::KeypadAnswerer;
using testing_support::MessageRecorder;
using testing_support::TempHome;
using testing_support::TypeThenPress;

namespace {

// The storage commitment service, named by the archive's reports.
constexpr char kStorageCommitmentPushModel[] = "1.2.840.10008.1.20.1";

std::uint32_t BigEndian32(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

bool UidCharacter(char c) {
    return (c >= '0' && c <= '9') || c == '.';
}

// Whether a command set names the UID as a whole value (not as the start of a longer UID).
bool NamesUid(const std::string& command, const std::string& uid) {
    for (std::size_t at = command.find(uid); at != std::string::npos; at = command.find(uid, at + 1)) {
        const std::size_t end = at + uid.size();
        if ((at == 0 || !UidCharacter(command[at - 1])) && (end == command.size() || !UidCharacter(command[end])))
            return true;
    }
    return false;
}

bool SendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

// Where the relay holds a message.
enum class HoldPoint {
    // The caller's PDU that carries the last fragment of the data set of its request (of a store, the object).
    kLastPartOfObject,
    // The answering side's PDU that carries its response (to a store: the archive has stored the object).
    kArchiveAnswer,
};

// A TCP relay on loopback in front of a DICOM peer. It passes everything both ways; told to, it holds the next
// message whose command names a UID (a store's SOP class or instance, a report's service) at one of the points
// above: that PDU is not passed on, nor anything after it in its direction. The held connection ends when
// either end closes (the archive killed, the program killed, a peer giving up). Destroyed, it closes every
// connection and ends its threads.
class HoldingRelay {
public:
    explicit HoldingRelay(std::uint16_t upstreamPort) : m_upstreamPort(upstreamPort) {
        m_wake = ::eventfd(0, EFD_CLOEXEC);
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(m_listener, 16) == 0 &&
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] { Accept(); });
    }
    ~HoldingRelay() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
        m_acceptor.join();
        std::vector<std::thread> connections;
        {
            const std::lock_guard lock(m_mutex);
            connections.swap(m_connections);
        }
        for (std::thread& connection : connections) connection.join();
        ::close(m_listener);
        ::close(m_wake);
    }
    HoldingRelay(const HoldingRelay&) = delete;
    HoldingRelay& operator=(const HoldingRelay&) = delete;

    std::uint16_t port() const { return m_port; }
    void Hold(HoldPoint point, const std::string& uid) {
        const std::lock_guard lock(m_mutex);
        m_point = point;
        m_holdUid = uid;
    }
    // Whether a message is held now.
    bool holding() const { return m_holding; }
    // How many times a message was held.
    int holds() const { return m_holds; }
    // The bytes of the held object's data set that the archive did receive.
    std::uint64_t heldDatasetBytes() const { return m_heldDatasetBytes; }

private:
    // What the relay follows of one direction of a connection: the command set being received, and whether
    // the data set now coming belongs to the message to hold.
    struct StoreWatch {
        bool fromProgram = true;  // the direction of the side that connected
        std::string command;
        bool marked = false;
        std::uint64_t datasetBytes = 0;  // of the marked data set, passed on so far
        std::string pending;             // bytes not passed on yet: part of a PDU, or the held PDU onwards
    };

    void Accept() {
        for (;;) {
            pollfd fds[2] = {{m_listener, POLLIN, 0}, {m_wake, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
            if (fds[1].revents != 0) return;
            if (fds[0].revents == 0) continue;
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            const std::lock_guard lock(m_mutex);
            m_connections.emplace_back([this, client] { Serve(client); });
        }
    }

    int ConnectUpstream() const {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(m_upstreamPort);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
        ::close(fd);
        return -1;
    }

    // Takes the hold if it is still asked for at that point (one message is held for each request).
    bool TakeHold(HoldPoint point, std::uint64_t datasetBytes) {
        const std::lock_guard lock(m_mutex);
        if (m_holdUid.empty() || m_point != point) return false;
        m_holdUid.clear();
        m_heldDatasetBytes = datasetBytes;
        ++m_holds;
        m_holding = true;
        return true;
    }

    // Whether the complete PDU at the start of watch.pending is to be held; follows the messages it carries.
    bool HoldPdu(std::size_t total, StoreWatch& watch) {
        const std::string& pdu = watch.pending;
        if (static_cast<unsigned char>(pdu[0]) != 0x04) return false;  // not P-DATA-TF
        std::uint64_t datasetBytes = 0;
        for (std::size_t at = 6; at + 6 <= total;) {
            const std::size_t length = BigEndian32(pdu, at);
            if (length < 2 || at + 4 + length > total) break;
            const unsigned char header = static_cast<unsigned char>(pdu[at + 5]);
            const bool command = (header & 0x01) != 0;
            const bool last = (header & 0x02) != 0;
            if (command) {
                watch.command.append(pdu, at + 6, length - 2);
                if (last) {
                    bool names = false;
                    {
                        const std::lock_guard lock(m_mutex);
                        names = !m_holdUid.empty() && NamesUid(watch.command, m_holdUid);
                    }
                    watch.command.clear();
                    watch.marked = names && watch.fromProgram;
                    watch.datasetBytes = 0;
                    if (names && !watch.fromProgram && TakeHold(HoldPoint::kArchiveAnswer, 0)) return true;
                }
            } else if (watch.marked) {
                if (last && TakeHold(HoldPoint::kLastPartOfObject, watch.datasetBytes + datasetBytes))
                    return true;
                datasetBytes += length - 2;
            }
            at += 4 + length;
        }
        watch.datasetBytes += datasetBytes;
        return false;
    }

    // Reads what one end sent and passes its complete PDUs on to the other end, up to a held one. False when
    // the connection is to end.
    bool Pass(int from, int to, StoreWatch& watch, bool& held, std::vector<char>& buffer) {
        const ssize_t n = ::recv(from, buffer.data(), buffer.size(), 0);
        if (n <= 0) return false;
        watch.pending.append(buffer.data(), static_cast<std::size_t>(n));
        while (watch.pending.size() >= 6) {
            const std::size_t total = 6 + std::size_t{BigEndian32(watch.pending, 2)};
            if (watch.pending.size() < total) break;
            if (HoldPdu(total, watch)) {
                held = true;
                return true;
            }
            if (!SendAll(to, watch.pending.data(), total)) return false;
            watch.pending.erase(0, total);
        }
        return true;
    }

    void Serve(int client) {
        const int upstream = ConnectUpstream();
        StoreWatch toArchive;
        StoreWatch toProgram;
        toProgram.fromProgram = false;
        bool heldToArchive = false;
        bool heldToProgram = false;
        std::vector<char> buffer(1 << 16);
        while (upstream >= 0) {
            // A held direction is read no more; only its end closing is noticed.
            pollfd fds[3] = {{client, static_cast<short>(heldToArchive ? POLLRDHUP : POLLIN), 0},
                             {upstream, static_cast<short>(heldToProgram ? POLLRDHUP : POLLIN), 0},
                             {m_wake, POLLIN, 0}};
            if (::poll(fds, 3, -1) < 0) {
                if (errno == EINTR) continue;
                break;
            }
            if (fds[2].revents != 0) break;
            if (fds[1].revents != 0 &&
                (heldToProgram || !Pass(upstream, client, toProgram, heldToProgram, buffer)))
                break;
            if (fds[0].revents != 0 &&
                (heldToArchive || !Pass(client, upstream, toArchive, heldToArchive, buffer)))
                break;
        }
        if (heldToArchive || heldToProgram) m_holding = false;
        // Closed with bytes unread, the connection is reset, as when a process dies.
        ::close(client);
        if (upstream >= 0) ::close(upstream);
    }

    const std::uint16_t m_upstreamPort;
    std::uint16_t m_port = 0;
    int m_listener = -1;
    int m_wake = -1;
    std::mutex m_mutex;
    HoldPoint m_point = HoldPoint::kLastPartOfObject;
    std::string m_holdUid;
    std::atomic<bool> m_holding{false};
    std::atomic<int> m_holds{0};
    std::atomic<std::uint64_t> m_heldDatasetBytes{0};
    std::vector<std::thread> m_connections;
    std::thread m_acceptor;
};

// The configuration of a clinic that sends to the archive at that port, with reports back to ownPort.
bool ConfigureFaultArchive(const TempHome& home, std::uint16_t port, std::uint16_t ownPort) {
    storage::Settings settings;
    settings.Set(storage::kPacsAeTitle, "ARCHIVE");
    settings.Set(storage::kPacsHost, "127.0.0.1");
    settings.Set(storage::kPacsPort, std::to_string(port));
    settings.Set(storage::kOwnPort, std::to_string(ownPort));
    return storage::SaveSettings((home.dataFolder() + QStringLiteral("Vistrel_config.ini")).toStdString(),
                                 settings);
}

std::string OutboxPath(const TempHome& home) {
    return (home.dataFolder() + QStringLiteral("archive/outbox")).toStdString();
}

// The items of the outbox as a program running on it has written them so far, read from a copy so that the
// running program's file is left alone.
std::optional<std::vector<archive::OutboxItem>> OutboxItemsNow(const TempHome& home) {
    QTemporaryDir copy;
    const std::string path = copy.path().toStdString() + "/outbox";
    std::error_code error;
    std::filesystem::copy_file(OutboxPath(home), path, error);
    if (error) return std::nullopt;
    std::string why;
    const auto outbox = archive::Outbox::Open(path, why);
    if (!outbox) return std::nullopt;
    return outbox->Items();
}

// The SOP instance UIDs the archive holds for a patient ID, sorted; one entry per instance.
std::vector<std::string> InstancesInArchive(const OrthancArchive& archive, const std::string& patientId) {
    const std::string found = archive.Rest(
        "POST", "/tools/find",
        "{\"Level\":\"Instance\",\"Expand\":true,\"Query\":{\"PatientID\":\"" + patientId + "\"}}");
    std::vector<std::string> uids;
    for (const QJsonValue& instance : QJsonDocument::fromJson(QByteArray::fromStdString(found)).array())
        uids.push_back(
            instance.toObject()[QStringLiteral("MainDicomTags")][QStringLiteral("SOPInstanceUID")]
                .toString()
                .toStdString());
    std::sort(uids.begin(), uids.end());
    return uids;
}

// The archive's value of a tag of the instance of that SOP instance UID ("" when it has none).
std::string ArchiveTag(const OrthancArchive& archive, const std::string& uid, const QString& tag) {
    const QJsonArray found =
        QJsonDocument::fromJson(QByteArray::fromStdString(archive.Rest("POST", "/tools/lookup", uid))).array();
    if (found.size() != 1) return {};
    const QString id = found[0].toObject()[QStringLiteral("ID")].toString();
    const std::string tags = archive.Rest("GET", "/instances/" + id.toStdString() + "/simplified-tags");
    return QJsonDocument::fromJson(QByteArray::fromStdString(tags)).object()[tag].toString().toStdString();
}

std::vector<std::string> CapturesEndingIn(CVistrel2Dlg& window, const char* extension) {
    std::vector<std::string> captures;
    for (const std::string& line : window.library().index().DataLines())
        if (line.size() == 31 && line.compare(27, 4, extension) == 0 && line.compare(13, 2, "20") == 0)
            captures.push_back(line);
    return captures;
}

// Takes a still in Live and waits until it is listed (a second after the last one, so it has a name of its
// own).
bool TakeStill(CVistrel2Dlg& window) {
    const std::size_t before = CapturesEndingIn(window, ".jpg").size();
    QTest::qWait(1100);
    QTest::keyClick(&window, Qt::Key_Return);
    return QTest::qWaitFor([&] { return CapturesEndingIn(window, ".jpg").size() == before + 1; }, 10000);
}

// From Live, the examination's recording kept whole with the trim button; its name, or "" when it was not
// listed.
std::string KeepRecording(CVistrel2Dlg& window) {
    QTest::keyClick(&window, Qt::Key_F2);
    if (!QTest::qWaitFor([&] { return window.displayMode() == screen::DisplayMode::Playback; }, 10000) ||
        !QTest::qWaitFor([&] { return window.playback().state().FrameCount.load() > 0; }, 10000) ||
        !window.commands().trigger(screen::Command::TrimSave))
        return {};
    if (!QTest::qWaitFor([&] { return !CapturesEndingIn(window, ".wmv").empty(); }, 20000)) return {};
    return CapturesEndingIn(window, ".wmv").front();
}

// The long waits below are QTest::qWaitFor: a QTRY_ macro that fails waits twice as long again to tell how
// late the condition came, which would run into the test function's own limit.

// Starts the real program on the data folder; it is killed should the test end before it.
bool StartProgramOf(QProcess& process, const TempHome& home) {
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    return testing_support::StartProgram(process, home.dataFolder());
}

std::optional<archive::OutboxItem> ItemOf(const std::vector<archive::OutboxItem>& items,
                                          const std::string& capture) {
    for (const archive::OutboxItem& item : items)
        if (item.capture == capture) return item;
    return std::nullopt;
}

}  // namespace

Q_DECLARE_METATYPE(HoldPoint)

class ArchiveFaultsTest : public QObject {
    Q_OBJECT
private slots:
    void archiveKilledWhileAClipIsStoredKeepsItOnceAfterItsRestart_data();
    void archiveKilledWhileAClipIsStoredKeepsItOnceAfterItsRestart();
    void programKilledWithAStoreInFlightSendsEveryCaptureOnce_data();
    void programKilledWithAStoreInFlightSendsEveryCaptureOnce();
};

void ArchiveFaultsTest::archiveKilledWhileAClipIsStoredKeepsItOnceAfterItsRestart_data() {
    QTest::addColumn<HoldPoint>("killedAt");
    QTest::addColumn<int>("timesReceived");  // how often the archive receives the whole recording
    QTest::newRow("in the middle of the object") << HoldPoint::kLastPartOfObject << 1;
    QTest::newRow("stored, before its answer") << HoldPoint::kArchiveAnswer << 2;
}

// The archive dies while a recording's video object is being stored, with a still queued behind it: in the
// middle of the object, or once it has stored it but before its answer left. Once the archive is back on
// the same storage and port, the object is sent again; the archive holds it once, as it holds every other
// capture once, and nothing is pending.
void ArchiveFaultsTest::archiveKilledWhileAClipIsStoredKeepsItOnceAfterItsRestart() {
    QFETCH(HoldPoint, killedAt);
    QFETCH(int, timesReceived);
    const std::uint16_t ownPort = FreePort();
    OrthancArchive archive("VISTREL", ownPort);
    QVERIFY2(archive.WaitReady(), archive.log().c_str());
    HoldingRelay relay(archive.dicom_port());
    QVERIFY(relay.port() != 0);
    relay.Hold(killedAt, archive::kVideoEndoscopicImageStorage);
    TempHome home;
    QVERIFY(ConfigureFaultArchive(home, relay.port(), ownPort));
    MessageRecorder messages;
    KeypadAnswerer keypad{TypeThenPress(QStringLiteral("1234"), "startCaptureButton")};
    CVistrel2Dlg window{testing_support::PatternCamera(), home.dataFolder().toStdString()};
    window.resize(1280, 720);
    QVERIFY(testing_support::StartPastKeypad(window, keypad));
    QCOMPARE(window.displayMode(), screen::DisplayMode::Live);
    const std::shared_ptr<archive::ArchiveLink> link = window.archiveLink();
    QVERIFY(link != nullptr);
    const std::string saveFolder = window.library().saveFolder();

    QVERIFY(TakeStill(window));
    const std::string recording = KeepRecording(window);
    QVERIFY(!recording.empty());
    // The recording's object is made and its store begins; the relay holds it.
    QVERIFY2(QTest::qWaitFor([&] { return relay.holding(); }, 60000), archive.log().c_str());
    const std::optional<archive::OutboxItem> clip = ItemOf(link->Waiting(), recording);
    QVERIFY(clip.has_value());
    QCOMPARE(clip->sop_class_uid, std::string(archive::kVideoEndoscopicImageStorage));
    if (killedAt == HoldPoint::kLastPartOfObject) {
        // The archive has part of the object's data set, not all of it, and keeps nothing of it yet.
        QVERIFY2(relay.heldDatasetBytes() > 0, std::to_string(relay.heldDatasetBytes()).c_str());
        QCOMPARE(archive.CountInstances(clip->sop_instance_uid), 0);
    } else {
        QCOMPARE(archive.CountInstances(clip->sop_instance_uid), 1);
    }

    // Another examination's still is queued behind the recording meanwhile.
    QTest::keyClick(&window, Qt::Key_F3);
    QTRY_COMPARE(window.displayMode(), screen::DisplayMode::FourStills);
    QTest::keyClick(&window, Qt::Key_F1);
    QTRY_COMPARE_WITH_TIMEOUT(window.displayMode(), screen::DisplayMode::Live, 10000);
    QCOMPARE(keypad.answered, 2);
    QVERIFY(TakeStill(window));
    const std::string behind = CapturesEndingIn(window, ".jpg").back();
    QTRY_VERIFY_WITH_TIMEOUT(ItemOf(link->Waiting(), behind).has_value(), 10000);
    QVERIFY(relay.holding());

    // The archive dies: the connection is reset under the program, which counts the store as failed and
    // says so (the item's state is written before the status is).
    archive.Kill();
    QVERIFY(QTest::qWaitFor([&] { return !relay.holding(); }, 30000));
    QVERIFY(QTest::qWaitFor(
        [&] {
            const auto item = ItemOf(link->Waiting(), recording);
            return item && item->state == archive::ItemState::kFailed && !link->Status().last_failure.empty();
        },
        30000));

    archive.Restart();
    QVERIFY2(archive.WaitReady(), archive.log().c_str());
    // Nothing pending, no failure: the status the sender returns to once the last item is confirmed.
    QVERIFY(QTest::qWaitFor([&] { return link->Status() == archive::SenderStatus{}; }, 120000));
    QCOMPARE(relay.holds(), 1);

    // Each capture once in the archive; the stills received once, the recording as often as it was whole.
    const std::vector<std::string> stills = CapturesEndingIn(window, ".jpg");
    QCOMPARE(stills.size(), std::size_t{2});
    std::vector<std::string> expected;
    for (const std::string& capture : {stills[0], stills[1], recording}) {
        const auto held = link->Held(saveFolder + capture);
        QVERIFY2(held.has_value(), capture.c_str());
        QCOMPARE(archive.CountInstances(held->sop_instance_uid), 1);
        QCOMPARE(archive.TimesReceived(held->sop_instance_uid), capture == recording ? timesReceived : 1);
        expected.push_back(held->sop_instance_uid);
    }
    std::sort(expected.begin(), expected.end());
    QCOMPARE(InstancesInArchive(archive, "00001234"), expected);
    QCOMPARE(link->Held(saveFolder + recording)->sop_instance_uid, clip->sop_instance_uid);
    // The object the archive keeps is the whole recording.
    const int frames = testing_support::RunFfprobe(QString::fromStdString(saveFolder + recording)).frames;
    QVERIFY(frames > 0);
    QCOMPARE(ArchiveTag(archive, clip->sop_instance_uid, QStringLiteral("NumberOfFrames")),
             std::to_string(frames));
    auto* line = window.findChild<QLabel*>(QStringLiteral("archiveStatus"));
    QVERIFY(line != nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(line->text(), QStringLiteral("Archive: all sent"), 10000);
    QVERIFY2(messages.messages.isEmpty(), qPrintable(messages.messages.join(u'|')));
    window.close();
}

void ArchiveFaultsTest::programKilledWithAStoreInFlightSendsEveryCaptureOnce_data() {
    QTest::addColumn<int>("inFlight");  // which of the four queued captures is being stored at the kill
    QTest::addColumn<HoldPoint>("killedAt");
    // The archive's first storage commitment report does not reach the program: a stored capture waits
    // for its commitment at the kill.
    QTest::addColumn<bool>("reportLost");
    QTest::newRow("a still in the middle, a still and the recording behind it")
        << 1 << HoldPoint::kLastPartOfObject << false;
    QTest::newRow("the recording's video object in the middle, a commitment report lost")
        << 3 << HoldPoint::kLastPartOfObject << true;
    QTest::newRow("a still stored, its answer not yet there") << 1 << HoldPoint::kArchiveAnswer << false;
}

// The real program sends what the last run queued: three stills and a recording. It is killed with -9 while
// one of them is being stored, the others stored before it or waiting behind it. Started again with the
// archive working, it sends every capture, and its outbox ends empty. The archive holds each capture once;
// it received each one once, but for an object it had stored when the program was killed waiting for its
// answer: that one was rightly sent again, under the same UID. A capture stored before the kill whose
// commitment report was lost is asked for again at once, not after the usual wait for a report.
void ArchiveFaultsTest::programKilledWithAStoreInFlightSendsEveryCaptureOnce() {
    QFETCH(int, inFlight);
    QFETCH(HoldPoint, killedAt);
    QFETCH(bool, reportLost);
    TempHome home;
    const std::uint16_t ownPort = FreePort();
    // The captures are taken while the archive takes the connection and never answers: they wait, the first
    // one attempted, in the outbox.
    {
        SilentListener silent;
        QVERIFY(ConfigureFaultArchive(home, silent.port(), ownPort));
        MessageRecorder messages;
        KeypadAnswerer keypad{TypeThenPress(QStringLiteral("1234"), "startCaptureButton")};
        CVistrel2Dlg window{testing_support::PatternCamera(), home.dataFolder().toStdString()};
        window.resize(1280, 720);
        QVERIFY(testing_support::StartPastKeypad(window, keypad));
        QCOMPARE(window.displayMode(), screen::DisplayMode::Live);
        for (int i = 0; i < 3; ++i) QVERIFY(TakeStill(window));
        QVERIFY(!KeepRecording(window).empty());
        QVERIFY2(messages.messages.isEmpty(), qPrintable(messages.messages.join(u'|')));
        window.close();
    }
    const std::optional<std::vector<archive::OutboxItem>> queued = OutboxItemsNow(home);
    QVERIFY(queued.has_value());
    QCOMPARE(queued->size(), std::size_t{4});
    QCOMPARE(queued->back().sop_class_uid, std::string(archive::kVideoEndoscopicImageStorage));
    std::vector<std::string> expected;
    for (const archive::OutboxItem& item : *queued) expected.push_back(item.sop_instance_uid);
    std::sort(expected.begin(), expected.end());
    const archive::OutboxItem& held = (*queued)[static_cast<std::size_t>(inFlight)];

    // The archive's commitment reports come to the program through a relay of their own.
    HoldingRelay reports(ownPort);
    QVERIFY(reports.port() != 0);
    if (reportLost) reports.Hold(HoldPoint::kLastPartOfObject, kStorageCommitmentPushModel);
    OrthancArchive archive("VISTREL", reports.port());
    QVERIFY2(archive.WaitReady(), archive.log().c_str());
    HoldingRelay relay(archive.dicom_port());
    QVERIFY(relay.port() != 0);
    relay.Hold(killedAt, held.sop_instance_uid);
    QVERIFY(ConfigureFaultArchive(home, relay.port(), ownPort));

    QProcess first;
    QVERIFY(StartProgramOf(first, home));
    QByteArray said;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     return (relay.holding() && (!reportLost || reports.holds() == 1)) ||
                            first.state() != QProcess::Running;
                 },
                 90000),
             (said += first.readAllStandardError()).constData());
    QVERIFY2(relay.holding(), (said += first.readAllStandardError()).constData());
    // In the middle of the object the archive has part of it and keeps nothing; at its answer it keeps it.
    if (killedAt == HoldPoint::kLastPartOfObject) QVERIFY(relay.heldDatasetBytes() > 0);
    QCOMPARE(archive.CountInstances(held.sop_instance_uid), killedAt == HoldPoint::kArchiveAnswer ? 1 : 0);
    first.kill();
    QVERIFY(first.waitForFinished(20000));
    QCOMPARE(first.exitStatus(), QProcess::CrashExit);
    QVERIFY(QTest::qWaitFor([&] { return !relay.holding(); }, 30000));
    // The item in flight is still queued: the archive never confirmed it.
    const std::optional<std::vector<archive::OutboxItem>> left = OutboxItemsNow(home);
    QVERIFY(left.has_value());
    QVERIFY(ItemOf(*left, held.capture).has_value());
    if (reportLost) {
        // A capture the archive stored waits for the report that was lost, and would wait long.
        const auto waits = std::find_if(left->begin(), left->end(), [](const archive::OutboxItem& item) {
            return item.state == archive::ItemState::kAwaitingCommitment &&
                   item.next_try > archive::WallClock::now() + std::chrono::minutes(1);
        });
        QVERIFY(waits != left->end());
        QCOMPARE(archive.CountInstances(waits->sop_instance_uid), 1);
    }

    QProcess second;
    QVERIFY(StartProgramOf(second, home));
    said.clear();
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     const auto now = OutboxItemsNow(home);
                     return (now && now->empty()) || second.state() != QProcess::Running;
                 },
                 120000),
             (said += second.readAllStandardError()).constData());
    QCOMPARE(second.state(), QProcess::Running);
    second.terminate();
    QVERIFY(second.waitForFinished(20000));
    said += second.readAllStandardError();
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);

    // Every capture in the archive, each once.
    QCOMPARE(InstancesInArchive(archive, "00001234"), expected);
    for (const archive::OutboxItem& item : *queued) {
        const bool sentAgain = item.id == held.id && killedAt == HoldPoint::kArchiveAnswer;
        QCOMPARE(archive.TimesReceived(item.sop_instance_uid), sentAgain ? 2 : 1);
    }
    QCOMPARE(relay.holds(), 1);
    QCOMPARE(reports.holds(), reportLost ? 1 : 0);
    std::string error;
    const auto outbox = archive::Outbox::Open(OutboxPath(home), error);
    QVERIFY2(outbox != nullptr, error.c_str());
    QVERIFY(outbox->Items().empty());
    QVERIFY2(!said.contains("vistrel: message:"), said.constData());
}

VISTREL_QTEST_MAIN(ArchiveFaultsTest)
#include "test_archive_faults.moc"
