#include "dicom/video_object.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcistrmf.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcvrat.h>

#include "dicom/capture_identity.h"
#include "dicom/dicom_file.h"
#include "media/av_clip_reader.h"
#include "media/av_frame_ptr.h"
#include "media/av_library.h"
#include "media/h264_encoder.h"
#include "storage/file_io.h"
#include "storage/fresh_file.h"

namespace dicom {
namespace {

// Level 4.1's limits (macroblocks of 16 x 16 a frame and a second) and the largest picture the transfer
// syntax allows.
constexpr long long kMaxFrameMacroblocks = 8192;
constexpr long long kMaxMacroblocksPerSecond = 245760;
constexpr int kMaxColumns = 1920;
constexpr int kMaxRows = 1080;

// The one fragment holds the whole stream; its length field has 32 bits, less the padding byte.
constexpr std::size_t kMaxStreamBytes = 0xFFFFFFF0u;

// The encoding thread gives way to every other thread of the system: it runs only when a core would idle.
// Set on the thread itself, which ends with the encode, so no thread's priority needs restoring (an
// ordinary user could not raise it again).
void RunAtLowestPriority() {
    ::pthread_setname_np(::pthread_self(), "vistrel-h264");
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
    sched_param parameters{};
    parameters.sched_priority = 0;
    ::pthread_setschedparam(::pthread_self(), SCHED_IDLE, &parameters);
}

// A decimal string of at most 16 characters (DS), as "33.333333" or "40".
std::string Decimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.8g", value);
    return text;
}

// The stream goes to a file of its own beside the target as it is encoded, and the object's pixel data is
// read from there when the object is written: a long recording's stream is never held in memory. The file
// is removed when the object is written or has failed.
class StreamFile {
public:
    explicit StreamFile(std::string path) : m_path(std::move(path)), m_fd(storage::CreateFreshFile(m_path)) {}
    ~StreamFile() {
        if (m_fd >= 0) ::close(m_fd);
        ::unlink(m_path.c_str());
    }
    StreamFile(const StreamFile&) = delete;
    StreamFile& operator=(const StreamFile&) = delete;

    const std::string& path() const { return m_path; }
    bool opened() const { return m_fd >= 0; }
    std::size_t size() const { return m_size; }

    // Writes what the encoder gave and empties `bytes`.
    bool append(std::string& bytes) {
        if (m_fd < 0 || !storage::WriteAll(m_fd, bytes.data(), bytes.size())) return false;
        m_size += bytes.size();
        bytes.clear();
        return true;
    }
    // Pads the stream to an even length with a zero byte, as a fragment must be, and closes the file.
    bool close() {
        std::string pad(m_size % 2, '\0');
        const bool ok = append(pad) && ::close(m_fd) == 0;
        m_fd = -1;
        return ok;
    }

private:
    std::string m_path;
    int m_fd = -1;
    std::size_t m_size = 0;
};

// The stream encoded from the clip into `stream`, or the reason there is none.
struct EncodedClip {
    long long frames = 0;
    int width = 0;
    int height = 0;
    double fps = 0;
    std::string error;
};

EncodedClip EncodeClip(const std::string& path, StreamFile& stream, std::stop_token stop,
                       const VideoProgress& progress) {
    EncodedClip clip;
    if (!stream.opened()) {
        clip.error = "Could not create " + stream.path() + ": " + std::strerror(errno);
        return clip;
    }
    media::AvClipReader reader;
    if (!reader.open(path)) {
        clip.error = "The recording " + path + " cannot be read as a clip.";
        return clip;
    }
    media::AvFramePtr frame = media::NewAvFrame();
    if (!frame) {
        clip.error = "Out of memory reading " + path + ".";
        return clip;
    }
    if (!reader.read(frame.get())) {
        clip.error = "The recording " + path + " holds no pictures that can be decoded.";
        return clip;
    }
    clip.width = frame->width;
    clip.height = frame->height;
    clip.fps = reader.fps();
    if (const std::string problem = Level41Problem(clip.width, clip.height, clip.fps); !problem.empty()) {
        clip.error = "The recording " + path + " cannot be archived: " + problem + ".";
        return clip;
    }
    media::H264Encoder encoder;
    if (const std::string problem = encoder.open(clip.width, clip.height, av::av_d2q(clip.fps, 1000000));
        !problem.empty()) {
        clip.error = "The recording " + path + " cannot be archived: " + problem + ".";
        return clip;
    }
    long long read = 0;
    std::string bytes;
    const std::string writeError = "Could not write " + stream.path() + ", the stream of " + path + ".";
    do {
        if (stop.stop_requested()) {
            clip.error = "The archiving of " + path + " was cancelled.";
            return clip;
        }
        if (frame->width != clip.width || frame->height != clip.height) {
            clip.error =
                "The recording " + path + " changes its picture size at frame " + std::to_string(read) + ".";
            return clip;
        }
        if (!encoder.encode(frame.get(), bytes)) {
            clip.error = "The H.264 encoder failed at frame " + std::to_string(read) + " of " + path + ".";
            return clip;
        }
        if (!stream.append(bytes)) {
            clip.error = writeError;
            return clip;
        }
        ++read;
        if (progress) progress(read);
    } while (reader.read(frame.get()));
    if (stop.stop_requested()) {
        clip.error = "The archiving of " + path + " was cancelled.";
        return clip;
    }
    if (!encoder.finish(bytes)) {
        clip.error = "The H.264 encoder failed finishing " + path + ".";
        return clip;
    }
    if (!stream.append(bytes) || !stream.close()) {
        clip.error = writeError;
        return clip;
    }
    clip.frames = encoder.framesOut();
    if (clip.frames != read)
        clip.error = "The H.264 encoder gave " + std::to_string(clip.frames) + " frames for the " +
                     std::to_string(read) + " of " + path + ".";
    else if (stream.size() > kMaxStreamBytes)
        clip.error = "The recording " + path + " is too long for one DICOM object.";
    return clip;
}

ObjectResult WriteObject(const VideoObjectInput& input, const std::string& outPath, std::stop_token stop,
                         const VideoProgress& progress) {
    const std::string& path = input.capturePath;
    const std::optional<CaptureIdentity> identity = IdentityOfCapture(path);
    // Recordings are ".wmv", as the program names them.
    const bool recording = path.size() > 4 && path.compare(path.size() - 4, 4, ".wmv") == 0;
    if (!identity || !recording) return {"Not the name of a recording: " + path};
    if (std::string problem = UidProblem(input); !problem.empty()) return {problem};

    StreamFile stream(outPath + ".h264.partial");
    EncodedClip clip = EncodeClip(path, stream, stop, progress);
    if (!clip.error.empty()) return {clip.error};

    DcmFileFormat file;
    DcmDataset& dataset = *file.getDataset();
    AttributeFiller fill(dataset);
    FillCaptureAttributes(fill, kVideoEndoscopicImageStorage, input, *identity);
    const double raw = 1.5 * clip.width * clip.height * static_cast<double>(clip.frames);
    fill.Text(DCM_LossyImageCompression, "01");
    fill.Text(DCM_LossyImageCompressionRatio, Decimal(raw / static_cast<double>(stream.size())));
    fill.Text(DCM_LossyImageCompressionMethod, "ISO_14496_10");
    // A video's region must be named: the program records ENT examinations, so head and neck, without
    // guessing the part (the room may examine ear, nose or throat). Head and neck is no paired part, so the
    // series has no laterality, not even an empty one.
    dataset.findAndDeleteElement(DCM_Laterality);
    DcmItem* region = nullptr;
    fill.Keep(dataset.findOrCreateSequenceItem(DCM_AnatomicRegionSequence, region, -2),
              DCM_AnatomicRegionSequence);
    if (region != nullptr) {
        fill.Keep(region->putAndInsertString(DCM_CodeValue, "774007"), DCM_CodeValue);
        fill.Keep(region->putAndInsertString(DCM_CodingSchemeDesignator, "SCT"), DCM_CodingSchemeDesignator);
        fill.Keep(region->putAndInsertString(DCM_CodeMeaning, "Head and Neck"), DCM_CodeMeaning);
    }
    // Cine and Multi-frame: one frame after the other, each shown for the frame time.
    const double frameTime = 1000.0 / clip.fps;
    fill.Text(DCM_NumberOfFrames, std::to_string(clip.frames));
    fill.Insert(new DcmAttributeTag(DCM_FrameIncrementPointer));
    if (DcmElement* pointer = nullptr; dataset.findAndGetElement(DCM_FrameIncrementPointer, pointer).good())
        fill.Keep(pointer->putTagVal(DCM_FrameTime), DCM_FrameIncrementPointer);
    fill.Text(DCM_FrameTime, Decimal(frameTime));
    fill.Text(DCM_CineRate, std::to_string(std::lround(clip.fps)));
    fill.Text(DCM_RecommendedDisplayFrameRate, std::to_string(std::lround(clip.fps)));
    fill.Text(DCM_ActualFrameDuration, std::to_string(std::lround(frameTime)));
    // Image Pixel, as the transfer syntax has it: 4:2:0 limited-range YCbCr of 8 bits.
    fill.Number(DCM_SamplesPerPixel, 3);
    fill.Text(DCM_PhotometricInterpretation, "YBR_PARTIAL_420");
    fill.Number(DCM_Rows, static_cast<Uint16>(clip.height));
    fill.Number(DCM_Columns, static_cast<Uint16>(clip.width));
    fill.Number(DCM_BitsAllocated, 8);
    fill.Number(DCM_BitsStored, 8);
    fill.Number(DCM_HighBit, 7);
    fill.Number(DCM_PixelRepresentation, 0);
    fill.Number(DCM_PlanarConfiguration, 0);

    // The stream as one fragment after an empty offset table, read from its file as the object is written.
    DcmPixelSequence* fragments = new DcmPixelSequence(DcmTag(DCM_PixelSequenceTag));
    fragments->insert(new DcmPixelItem(DcmTag(DCM_Item, EVR_OB)));
    DcmPixelItem* fragment = new DcmPixelItem(DcmTag(DCM_Item, EVR_OB));
    fragments->insert(fragment);
    const OFCondition stored =
        fragment->createValueFromTempFile(new DcmInputFileStreamFactory(OFFilename(stream.path().c_str()), 0),
                                          static_cast<Uint32>(stream.size()), EBO_LittleEndian);
    DcmPixelData* pixelData = new DcmPixelData(DCM_PixelData);
    pixelData->putOriginalRepresentation(EXS_MPEG4HighProfileLevel4_1, nullptr, fragments);
    fill.Insert(pixelData);
    if (stored.bad())
        return {"The stream of " + path + " could not be put into its DICOM object: " + stored.text()};
    if (!fill.error().empty())
        return {"The DICOM object of " + path + " could not be filled in (" + fill.error() + ")."};
    if (stop.stop_requested()) return {"The archiving of " + path + " was cancelled."};
    return {SaveDicomFile(file, EXS_MPEG4HighProfileLevel4_1, outPath)};
}

}  // namespace

std::string Level41Problem(int width, int height, double fps) {
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    if (!(fps > 0)) return "its frame rate is unknown";
    if (width > kMaxColumns || height > kMaxRows)
        return "its pictures of " + size + " are larger than the 1920 x 1080 H.264 level 4.1 allows here";
    const long long macroblocks = static_cast<long long>((width + 15) / 16) * ((height + 15) / 16);
    if (macroblocks > kMaxFrameMacroblocks)
        return "its pictures of " + size + " are larger than H.264 level 4.1 allows";
    if (static_cast<double>(macroblocks) * fps > static_cast<double>(kMaxMacroblocksPerSecond))
        return size + " at " + Decimal(fps) + " frames a second is more than H.264 level 4.1 allows";
    return {};
}

ObjectResult WriteVideoObject(const VideoObjectInput& input, const std::string& outPath, std::stop_token stop,
                              const VideoProgress& progress) {
    // What the caller and the encoding thread share: the thread may outlive this call (see below).
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        bool done = false;
        bool abandoned = false;  // the caller has gone: progress is no longer called
        ObjectResult result;
    };
    auto shared = std::make_shared<Shared>();
    VideoProgress told = [shared, progress](long long frames) {
        const std::lock_guard lock(shared->mutex);
        if (progress && !shared->abandoned) progress(frames);
    };
    std::thread encoding([shared, input, outPath, stop, told] {
        RunAtLowestPriority();
        ObjectResult result = WriteObject(input, outPath, stop, told);
        {
            const std::lock_guard lock(shared->mutex);
            shared->result = std::move(result);
            shared->done = true;
        }
        shared->changed.notify_all();
    });
    std::unique_lock lock(shared->mutex);
    const std::stop_callback wake(stop, [&shared] { shared->changed.notify_all(); });
    shared->changed.wait(lock, [&] { return shared->done || stop.stop_requested(); });
    // A stopped encode ends at its next frame; but at the lowest priority, on a busy machine, that frame may
    // take many seconds. The caller is not held up beyond a moment: the thread finishes on its own and
    // removes what it wrote (what a process that ends first leaves is the objects folder's leftover).
    if (!shared->changed.wait_for(lock, std::chrono::milliseconds(500), [&] { return shared->done; })) {
        shared->abandoned = true;
        lock.unlock();
        encoding.detach();
        return {"The archiving of " + input.capturePath + " was cancelled."};
    }
    lock.unlock();
    encoding.join();
    return shared->result;
}

}  // namespace dicom
