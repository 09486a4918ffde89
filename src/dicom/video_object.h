#pragma once

#include <functional>
#include <stop_token>
#include <string>

#include "dicom/capture_object.h"

// A recording as the archive keeps it: a Video Endoscopic Image object whose pixel data is the clip
// re-encoded as H.264 (High profile, level 4.1, the clip's size and frame rate, 4:2:0), one elementary
// stream in the Annex B byte format as one fragment, with the patient's ID, the examination's study and
// series and the recording's date and time as its name gives them (see capture_object.h for the UIDs).
// Kept recordings, trimmed and re-stamped copies are all clips the program wrote, and all are written so.
namespace dicom {

inline constexpr char kVideoEndoscopicImageStorage[] = "1.2.840.10008.5.1.4.1.1.77.1.1.1";
inline constexpr char kH264HighProfileLevel41TransferSyntax[] = "1.2.840.10008.1.2.4.102";

// capturePath: the recording, named as the program names captures (".wmv").
using VideoObjectInput = CaptureObjectInput;

// Called on the encoding thread after each frame with the number of frames encoded so far.
using VideoProgress = std::function<void(long long framesEncoded)>;

// Decodes the recording, encodes it and writes its object to `outPath` (under a temporary name, synced,
// renamed). On failure the error says what went wrong and with which file, and nothing is left at `outPath`
// or its temporary name.
//
// Encoding a recording takes about as long as the recording itself or longer: callers run this on a worker
// thread, never the GUI thread. The work runs on a thread of its own at the lowest priority the system gives
// (SCHED_IDLE, nice 19, one encoder thread), so the live picture and the rest of the program always come
// first; the calling thread waits for it. `stop` is looked at before every frame: when a stop is requested
// the encode ends within a frame, with an error, and leaves no file. The call itself returns within half a
// second of the stop: a frame still being encoded then is finished and removed by the encoding thread on its
// own (files named "<outPath>.partial" and "<outPath>.h264.partial" remain only when the process ends
// first).
ObjectResult WriteVideoObject(const VideoObjectInput& input, const std::string& outPath,
                              std::stop_token stop = {}, const VideoProgress& progress = {});

// Empty when a clip of `width` x `height` at `fps` frames per second can be written in the H.264 High
// profile level 4.1 transfer syntax, else why not: at most 1920 x 1080, at most 8192 macroblocks a frame
// and 245760 a second (1080p at 30 frames a second, 720p at 60).
std::string Level41Problem(int width, int height, double fps);

}  // namespace dicom
