#pragma once

#include <optional>
#include <string>

#include <dcmtk/dcmdata/dcdatset.h>

#include "dicom/capture_identity.h"
#include "storage/capture_clock.h"

// What every object the program makes of a capture shares, a still's as a recording's: who and when it
// shows, the examination's study and series, the equipment, and the attributes filled in from them.
//
// A caller with the installation's UidMaker (seed from LoadOrCreateUidSeed, root from the clinic's setting)
// fills in the UIDs from the patient's ID (IdentityOfCapture) and the examination's start:
//   input.studyUid = uids.StudyUid(id, start); input.seriesUid = uids.SeriesUid(id, start);
//   input.instanceUid = uids.FreshInstanceUid();
// and keeps the instance UID with the capture when the same object may be written again.
namespace dicom {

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

// What the clinic's worklist said of the patient, when the examination was chosen from it; UTF-8, as sent.
struct PatientDetails {
    std::string patientId;  // the worklist's own writing of the capture's ID
    std::string name;       // a DICOM person name: family^given, groups '='
    std::string birthDate;  // YYYYMMDD
    std::string sex;        // M, F or O
    std::string accessionNumber;
    std::string procedureDescription;
    std::string studyInstanceUid;  // the order's study: the archive files the captures under it
};

struct CaptureObjectInput {
    std::string capturePath;                // the capture, named as the program names captures
    storage::CaptureTime examinationStart;  // the study's date and time: the examination it was taken in
    std::string studyUid;                   // from UidMaker: the patient's examination day
    std::string seriesUid;                  // from UidMaker: the examination
    std::string instanceUid;                // a fresh UID of its own
    int seriesNumber = 1;
    int instanceNumber = 1;
    Equipment equipment;
    // Empty for an examination whose ID was typed: the patient's name and the rest stay empty.
    std::optional<PatientDetails> patient;
};

struct ObjectResult {
    std::string error;  // empty when the object was written
    bool ok() const { return error.empty(); }
};

// Empty when the three UIDs can be written, else why not, naming the capture.
std::string UidProblem(const CaptureObjectInput& input);

// Collects the first failure of a run of DCMTK calls that fill in a dataset.
class AttributeFiller {
public:
    explicit AttributeFiller(DcmDataset& dataset) : dataset_(dataset) {}

    void Text(const DcmTagKey& tag, const std::string& value);
    void Number(const DcmTagKey& tag, Uint16 value);
    void EmptySequence(const DcmTagKey& tag);
    void Insert(DcmElement* element);

    // Keeps `status` as the first failure when it is one, for a call made straight on the dataset.
    void Keep(const OFCondition& status, const DcmTagKey& tag);

    const std::string& error() const { return error_; }

private:
    DcmDataset& dataset_;
    std::string error_;
};

// The attributes every capture's object has alike: SOP class and instance, the patient (the ID alone), the
// study (the examination day), the series (the examination), the equipment, the image's number and the
// capture's moment, its type and an empty acquisition context.
void FillCaptureAttributes(AttributeFiller& fill, const char* sopClassUid, const CaptureObjectInput& input,
                           const CaptureIdentity& who);

}  // namespace dicom
