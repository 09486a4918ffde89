// bench_send: the sender working off a full outbox to Orthanc on loopback, against DCMTK's storescu sending
// the same files to the same kind of Orthanc over one association.
//
// The objects: --stills (500) full-HD JPEG stills made by ffmpeg, named as the program names captures and
// wrapped by dicom::WriteStillObject; and --videos (5) one-minute 1080p30 recordings as video objects. To
// keep the set-up short the videos' H.264 stream is made once by ffmpeg (libx264 -preset ultrafast, High
// profile level 4.1, 12 Mbit/s) and put in the object dicom::WriteVideoObject makes of a one-second clip (its
// attributes, the frame count set to the stream's), each video under its own instance UID.
//
// Ours: an archive::Outbox holding every object, worked off by an archive::Sender without storage commitment
// (like storescu, an object counts once the archive stored it), timed from Start() until the last item left
// the outbox. The baseline: `storescu -xf <profile> Objects -aet VISTREL -aec ARCHIVE +sd 127.0.0.1 <port>
// <objects folder>`: one association for every file, each SOP class proposed with the files' own transfer
// syntax alone (the profile), as the sender proposes it, so nothing is converted; its process start is
// counted, as the sender's start is. The sender, like storescu, sends consecutive objects over one
// association.
// Each run gets a fresh Orthanc (started and ready before the clock starts); ours and storescu alternate,
// which goes first switching every round; medians of --runs (3) each.
//
// With --archive storescp the archive is DCMTK's storescp (+xa, files written without an index), which
// stores far faster than Orthanc: what each side spends besides the archive's own work shows more.
//
// Nagle's delay: the sender's connections never use it (archive/network_stop.cpp). With --nagle off (the
// default) storescu and the archive run without it too: they get TCP_NODELAY=1 in their environment, DCMTK's
// switch read by storescu, storescp and Orthanc's DICOM server alike. --nagle on leaves them with it.
//
//   bench_send [--runs N] [--stills N] [--videos N] [--archive orthanc|storescp] [--nagle off|on]
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcistrmf.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>

#include "archive/outbox.h"
#include "archive/sender.h"
#include "archive_bench.h"
#include "dicom/dicom_file.h"
#include "dicom/still_object.h"
#include "dicom/video_object.h"

namespace {

using namespace archive_bench;

constexpr int kVideoSeconds = 60;
constexpr int kVideoFps = 30;

struct Object {
    std::string capture;  // relative to the save folder
    std::string path;
    std::string sopClass;
    std::string sopInstance;
};

std::string Quoted(const std::string& s) {
    return "'" + s + "'";
}

// The one-minute stream, and the objects of `count` recordings holding it.
bool MakeVideos(const std::string& folder, const std::string& objects, int count, const dicom::UidMaker& uids,
                std::vector<Object>& out) {
    const std::string stream = folder + "minute.h264";
    int status = 1;
    const std::string log =
        CommandOutput("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=" +
                          std::to_string(kVideoFps) + " -t " + std::to_string(kVideoSeconds) +
                          " -c:v libx264 -preset ultrafast -profile:v high -level 4.1 -pix_fmt yuv420p -b:v "
                          "12M -maxrate 12M "
                          "-bufsize 24M -f h264 " +
                          Quoted(stream) + " 2>&1",
                      &status);
    if (status != 0) {
        std::fprintf(stderr, "ffmpeg could not make the stream: %s\n", log.c_str());
        return false;
    }
    // A one-second recording, named as the program names them, gives the object's attributes.
    const storage::CaptureTime recorded = NthCaptureTime(3000);
    const std::string clip = storage::YearFolder(folder + "save/", recorded.year) + "/" +
                             storage::CaptureFileName(kPatientId, recorded.year, recorded, ".wmv");
    fs::create_directories(fs::path(clip).parent_path());
    CommandOutput(
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=30 -t 1 "
        "-c:v wmv2 -b:v 20M -f asf " +
            Quoted(clip) + " 2>&1",
        &status);
    if (status != 0) {
        std::fprintf(stderr, "ffmpeg could not make the clip %s\n", clip.c_str());
        return false;
    }
    dicom::VideoObjectInput input;
    input.capturePath = clip;
    input.examinationStart = kExamination;
    input.studyUid = uids.StudyUid("12345678", kExamination);
    input.seriesUid = uids.SeriesUid("12345678", kExamination);
    input.instanceUid = uids.FreshInstanceUid();
    const std::string model = folder + "model.dcm";
    if (const dicom::ObjectResult made = dicom::WriteVideoObject(input, model); !made.ok()) {
        std::fprintf(stderr, "%s\n", made.error.c_str());
        return false;
    }
    // A fragment has an even length: an odd stream gets a zero byte, as the program pads its own.
    if (fs::file_size(stream) % 2 != 0) std::ofstream(stream, std::ios::binary | std::ios::app).put('\0');
    const auto streamBytes = fs::file_size(stream);
    for (int n = 0; n < count; ++n) {
        DcmFileFormat file;
        if (file.loadFile(model.c_str()).bad()) {
            std::fprintf(stderr, "cannot read %s\n", model.c_str());
            return false;
        }
        DcmDataset& dataset = *file.getDataset();
        const std::string uid = uids.FreshInstanceUid();
        dataset.putAndInsertString(DCM_SOPInstanceUID, uid.c_str());
        dataset.putAndInsertString(DCM_NumberOfFrames, std::to_string(kVideoSeconds * kVideoFps).c_str());
        auto* fragments = new DcmPixelSequence(DcmTag(DCM_PixelSequenceTag));
        fragments->insert(new DcmPixelItem(DcmTag(DCM_Item, EVR_OB)));
        auto* fragment = new DcmPixelItem(DcmTag(DCM_Item, EVR_OB));
        fragments->insert(fragment);
        // The fragment's value is read from its file as the object is written, and the file is removed
        // with the fragment: each object gets a link of its own to the stream.
        const std::string link = stream + "." + std::to_string(n);
        std::error_code linked;
        fs::create_hard_link(stream, link, linked);
        if (linked) {
            std::fprintf(stderr, "cannot link %s: %s\n", link.c_str(), linked.message().c_str());
            return false;
        }
        if (fragment
                ->createValueFromTempFile(new DcmInputFileStreamFactory(OFFilename(link.c_str()), 0),
                                          static_cast<Uint32>(streamBytes), EBO_LittleEndian)
                .bad()) {
            std::fprintf(stderr, "cannot put %s in a DICOM object\n", stream.c_str());
            return false;
        }
        auto* pixelData = new DcmPixelData(DCM_PixelData);
        pixelData->putOriginalRepresentation(EXS_MPEG4HighProfileLevel4_1, nullptr, fragments);
        dataset.insert(pixelData, true);
        const std::string path = objects + "video" + std::to_string(n) + ".dcm";
        if (const std::string error = dicom::SaveDicomFile(file, EXS_MPEG4HighProfileLevel4_1, path);
            !error.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return false;
        }
        out.push_back({storage::RelativePathOf(clip), path, dicom::kVideoEndoscopicImageStorage, uid});
    }
    return true;
}

int ReceivedFiles(const StoreScp& storescp) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(storescp.received()))
        count += entry.is_regular_file() ? 1 : 0;
    return count;
}

int HeldInstances(const OrthancArchive& orthanc) {
    const std::string statistics = orthanc.Rest("GET", "/statistics");
    const std::size_t at = statistics.find("\"CountInstances\"");
    if (at == std::string::npos) return -1;
    return std::atoi(statistics.c_str() + statistics.find(':', at) + 1);
}

// Seconds the sender took to work off an outbox holding every object; negative on failure.
double SendOurs(const std::string& folder, const std::vector<Object>& objects, std::uint16_t port) {
    const std::string outboxPath = folder + "outbox-" + std::to_string(port);
    std::string error;
    auto outbox = archive::Outbox::Open(outboxPath, error);
    if (!outbox) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return -1;
    }
    for (const Object& object : objects) {
        if (!outbox->Add({object.capture, object.path, object.sopClass, object.sopInstance, ""},
                         archive::WallClock::now(), error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return -1;
        }
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t held = 0;
    std::string failure;
    archive::SenderOptions options;
    options.settings = {"ARCHIVE", "127.0.0.1", port, "VISTREL", 0};
    options.storage_commitment = false;
    options.on_held = [&](const archive::OutboxItem&) {
        const std::lock_guard lock(mutex);
        ++held;
        changed.notify_all();
    };
    options.on_change = [&](const archive::SenderStatus& status) {
        if (status.last_failure.empty()) return;
        const std::lock_guard lock(mutex);
        failure = status.last_failure;
        changed.notify_all();
    };
    archive::Sender sender(*outbox, options);
    const auto t0 = Clock::now();
    sender.Start();
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return held == objects.size() || !failure.empty(); });
    }
    const double seconds = Seconds(Clock::now() - t0);
    sender.Stop();
    outbox.reset();
    std::error_code ignored;
    fs::remove(outboxPath, ignored);
    if (!failure.empty()) {
        std::fprintf(stderr, "the sender failed: %s\n", failure.c_str());
        return -1;
    }
    return seconds;
}

// storescu's association profile: each object's SOP class with its own transfer syntax alone, as the sender
// proposes it (storescu's -x options offer the uncompressed syntaxes beside one compressed one at most).
bool WriteStoreScuProfile(const std::string& path) {
    std::ofstream out(path);
    out << "[[TransferSyntaxes]]\n[JpegBaseline]\nTransferSyntax1 = " << dicom::kJpegBaselineTransferSyntax
        << "\n[H264]\nTransferSyntax1 = " << dicom::kH264HighProfileLevel41TransferSyntax
        << "\n[[PresentationContexts]]\n[Objects]\nPresentationContext1 = "
        << dicom::kVlEndoscopicImageStorage
        << "\\JpegBaseline\nPresentationContext2 = " << dicom::kVideoEndoscopicImageStorage
        << "\\H264\n[[Profiles]]\n[Objects]\nPresentationContexts = Objects\n";
    out.close();
    return static_cast<bool>(out);
}

double SendStoreScu(const std::string& objectsFolder, const std::string& profile, std::uint16_t port) {
    const std::string command = FindProgram("storescu") + " -xf " + Quoted(profile) +
                                " Objects -aet VISTREL -aec ARCHIVE +sd 127.0.0.1 " + std::to_string(port) +
                                " " + Quoted(objectsFolder) + " 2>&1";
    int status = 1;
    const auto t0 = Clock::now();
    const std::string log = CommandOutput(command, &status);
    const double seconds = Seconds(Clock::now() - t0);
    if (status != 0) {
        std::fprintf(stderr, "storescu failed (%d): %s\n", status, log.c_str());
        return -1;
    }
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int runs = 3;
    int stillCount = 500;
    int videoCount = 5;
    std::string peer = "orthanc";
    bool nagle = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--stills" && i + 1 < argc) {
            stillCount = std::max(0, std::atoi(argv[++i]));
        } else if (a == "--videos" && i + 1 < argc) {
            videoCount = std::max(0, std::atoi(argv[++i]));
        } else if (a == "--archive" && i + 1 < argc &&
                   (std::strcmp(argv[i + 1], "orthanc") == 0 || std::strcmp(argv[i + 1], "storescp") == 0)) {
            peer = argv[++i];
        } else if (a == "--nagle" && i + 1 < argc &&
                   (std::strcmp(argv[i + 1], "off") == 0 || std::strcmp(argv[i + 1], "on") == 0)) {
            nagle = std::strcmp(argv[++i], "on") == 0;
        } else {
            std::fprintf(
                stderr,
                "usage: bench_send [--runs N] [--stills N] [--videos N] [--archive orthanc|storescp] "
                "[--nagle off|on]\n");
            return 2;
        }
    }
    // Inherited by storescu and the archive started below.
    if (nagle) {
        ::unsetenv("TCP_NODELAY");
    } else {
        ::setenv("TCP_NODELAY", "1", 1);
    }
    if (FindProgram(peer == "orthanc" ? "Orthanc" : "storescp").empty() || FindProgram("storescu").empty()) {
        std::fprintf(stderr, "bench_send needs %s and DCMTK's storescu\n", peer.c_str());
        return 1;
    }
    TempFolder temp;
    const std::string folder = temp.path();
    const std::string saveFolder = folder + "save/";
    const std::string objectsFolder = folder + "objects/";
    fs::create_directories(objectsFolder);
    const std::optional<dicom::UidMaker> uids = MakeUids();
    if (!uids) return 1;
    const std::string profile = folder + "storescu.cfg";
    if (!WriteStoreScuProfile(profile)) {
        std::fprintf(stderr, "cannot write %s\n", profile.c_str());
        return 1;
    }

    std::printf("making %d full-HD stills and %d one-minute 1080p30 video objects...\n", stillCount,
                videoCount);
    const auto setUp = Clock::now();
    std::vector<Object> objects;
    const auto stills = MakeStills(saveFolder, stillCount);
    if (!stills) {
        std::fprintf(stderr, "ffmpeg could not make the stills\n");
        return 1;
    }
    for (std::size_t n = 0; n < stills->size(); ++n) {
        dicom::StillObjectInput input;
        input.capturePath = (*stills)[n];
        input.examinationStart = kExamination;
        input.studyUid = uids->StudyUid("12345678", kExamination);
        input.seriesUid = uids->SeriesUid("12345678", kExamination);
        input.instanceUid = uids->FreshInstanceUid();
        input.instanceNumber = static_cast<int>(n + 1);
        const std::string path = objectsFolder + "still" + std::to_string(n) + ".dcm";
        if (const dicom::ObjectResult made = dicom::WriteStillObject(input, path); !made.ok()) {
            std::fprintf(stderr, "%s\n", made.error.c_str());
            return 1;
        }
        objects.push_back({storage::RelativePathOf(input.capturePath), path, dicom::kVlEndoscopicImageStorage,
                           input.instanceUid});
    }
    if (videoCount > 0 && !MakeVideos(folder, objectsFolder, videoCount, *uids, objects)) return 1;
    std::vector<std::string> paths;
    for (const Object& object : objects) paths.push_back(object.path);
    const long long stillBytes =
        stills->empty() ? 0
                        : FolderBytes(std::vector<std::string>(paths.begin(), paths.begin() + stillCount));
    const long long bytes = FolderBytes(paths);
    const double megabytes = static_cast<double>(bytes) / 1e6;
    std::printf("set-up %.0f s: %zu objects, %.1f MB (stills %.1f MB, videos %.1f MB)\n",
                Seconds(Clock::now() - setUp), objects.size(), megabytes,
                static_cast<double>(stillBytes) / 1e6, static_cast<double>(bytes - stillBytes) / 1e6);
    std::printf(
        "%d runs each, alternating, a fresh %s per run, medians; Nagle's delay %s for storescu and the "
        "archive; load at start: %s\n",
        runs, peer.c_str(), nagle ? "on" : "off", LoadAverage().c_str());

    std::vector<double> ours, theirs;
    for (int r = 0; r < runs; ++r) {
        for (int side = 0; side < 2; ++side) {
            const bool oursNow = (side == 0) == (r % 2 == 0);
            // The archive, fresh for the run and ready before the clock starts.
            std::optional<OrthancArchive> orthanc;
            std::optional<StoreScp> storescp;
            std::uint16_t port = 0;
            if (peer == "orthanc") {
                orthanc.emplace("VISTREL", FreePort());
                if (!orthanc->WaitReady()) {
                    std::fprintf(stderr, "Orthanc did not start:\n%s\n", orthanc->log().c_str());
                    return 1;
                }
                port = orthanc->dicom_port();
            } else {
                storescp.emplace();
                if (!storescp->Start()) {
                    std::fprintf(stderr, "storescp did not start:\n%s\n", storescp->log().c_str());
                    return 1;
                }
                port = storescp->port();
            }
            const double seconds =
                oursNow ? SendOurs(folder, objects, port) : SendStoreScu(objectsFolder, profile, port);
            if (seconds < 0) return 1;
            const int held = orthanc ? HeldInstances(*orthanc) : ReceivedFiles(*storescp);
            std::printf("  run %d %-8s %6.2f s  %6.1f MB/s  (%s holds %d of %zu; load %s)\n", r + 1,
                        oursNow ? "sender" : "storescu", seconds, megabytes / seconds, peer.c_str(), held,
                        objects.size(), LoadAverage().c_str());
            if (held != static_cast<int>(objects.size())) {
                std::fprintf(stderr, "the archive does not hold every object\n");
                return 1;
            }
            (oursNow ? ours : theirs).push_back(seconds);
        }
    }
    const double ourSeconds = Median(ours);
    const double theirSeconds = Median(theirs);
    std::printf("sender (archive::Sender):   %.2f s, %.1f MB/s, %.1f objects/s\n", ourSeconds,
                megabytes / ourSeconds, static_cast<double>(objects.size()) / ourSeconds);
    std::printf("storescu (one association): %.2f s, %.1f MB/s, %.1f objects/s\n", theirSeconds,
                megabytes / theirSeconds, static_cast<double>(objects.size()) / theirSeconds);
    std::printf("throughput ratio sender/storescu: %.3f (goal >= 0.9)\n", theirSeconds / ourSeconds);
    return 0;
}
