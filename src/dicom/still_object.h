#pragma once

#include <string>

#include "storage/capture_clock.h"

// A still as the archive keeps it: a VL Endoscopic Image object holding the capture's JPEG exactly as it was
// saved (JPEG Baseline transfer syntax), with the patient's ID, the examination's study and series and the
// capture's date and time as its name gives them.
//
// A caller with the installation's UidMaker (seed from LoadOrCreateUidSeed, root from the clinic's setting)
// fills in the UIDs from the patient's ID (IdentityOfCapture) and the examination's start:
//   input.studyUid = uids.StudyUid(id, start); input.seriesUid = uids.SeriesUid(id, start);
//   input.instanceUid = uids.FreshInstanceUid();
// and keeps the instance UID with the capture when the same object may be written again.
namespace dicom {

inline constexpr char kVlEndoscopicImageStorage[] = "1.2.840.10008.5.1.4.1.1.77.1.1";
inline constexpr char kJpegBaselineTransferSyntax[] = "1.2.840.10008.1.2.4.50";

// The program and the place that made the object, texts in UTF-8. Each is cut to the bytes its attribute
// holds (64, the station name 16), never inside a character; a backslash becomes '/'.
struct Equipment {
    std::string modelName = "Vistrel";
    std::string softwareVersions;  // the program's version
    std::string stationName;       // the examination room's computer (see StationName)
    std::string institutionName;   // the clinic's setting, empty when unset
};

// The computer's host name, cut to the 16 bytes a station name may hold.
std::string StationName();

struct StillObjectInput {
    std::string capturePath;                // the still, named as the program names captures
    storage::CaptureTime examinationStart;  // the study's date and time: the examination it was taken in
    std::string studyUid;                   // from UidMaker: the patient's examination day
    std::string seriesUid;                  // from UidMaker: the examination
    std::string instanceUid;                // a fresh UID of its own
    int seriesNumber = 1;
    int instanceNumber = 1;
    Equipment equipment;
};

struct StillObjectResult {
    std::string error;  // empty when the object was written
    bool ok() const { return error.empty(); }
};

// Writes the still's object to `outPath` (under a temporary name, synced, renamed). On failure the error
// says what went wrong and with which file, and nothing is left at `outPath` or its temporary name.
StillObjectResult WriteStillObject(const StillObjectInput& input, const std::string& outPath);

}  // namespace dicom
