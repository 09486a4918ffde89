/*
 * Turns one outbox item into the DICOM file the sender will store. MakeObject checks that the
 * capture is there and can be identified, fills one input for both kinds of object, then writes a
 * still or encodes a recording. Its result steers the sender: kGone takes the item out of the
 * outbox, kFailed has it tried again later, kStopped leaves it as it was.
 */
#include "archive/object_maker.h"

#include <filesystem>
#include <stop_token>

#include "archive/capture_item.h"
#include "dicom/capture_identity.h"
#include "dicom/video_object.h"

namespace archive {
namespace {

// Compares by number, so "0042" matches 42 while "42A" does not. The limit of 8 digits keeps
// std::stoi within the range of an int.
bool SameId(const std::string& text, int id) {
    if (text.empty() || text.size() > 8 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    return std::stoi(text) == id;
}

}  // namespace

Preparation MakeObject(const OutboxItem& item, const std::string& objectPath, const ObjectContext& context,
                       std::stop_token stop) {
    const std::string capturePath = context.saveFolder + item.capture;
    std::error_code error;
    if (!std::filesystem::is_regular_file(capturePath, error)) return {Preparation::Result::kGone, {}};
    const std::optional<dicom::CaptureIdentity> identity = dicom::IdentityOfCapture(item.capture);
    const std::optional<storage::CaptureTime> start = ParseExaminationStart(item.examination_start);
    if (!identity || !start) {
        return {Preparation::Result::kGone,
                "the capture " + item.capture + " has no patient ID or date in its name"};
    }
    if (stop.stop_requested()) return {Preparation::Result::kStopped, {}};
    dicom::CaptureObjectInput input;
    input.capturePath = capturePath;
    input.examinationStart = *start;
    input.studyUid = context.uids.StudyUid(identity->patientId, *start);
    input.seriesUid = context.uids.SeriesUid(identity->patientId, *start);
    input.instanceUid = item.sop_instance_uid;
    // The remainder keeps the number to nine digits, which fit an int: id 1000000007 gives 7.
    input.instanceNumber = static_cast<int>(item.id % 1000000000);
    input.equipment = context.equipment;
    if (context.patientDetails) {
        const int id = std::stoi(identity->patientId);
        // The first 8 characters of the start text are the day, the form patientDetails takes.
        input.patient = context.patientDetails(id, ExaminationStartText(*start).substr(0, 8));
        // Only the worklist's own writing of this very ID stands in for it.
        if (input.patient && !SameId(input.patient->patientId, id)) input.patient->patientId.clear();
    }
    if (item.sop_class_uid == kVlEndoscopicImageStorage) {
        const dicom::ObjectResult written = dicom::WriteStillObject(input, objectPath);
        if (!written.ok()) return {Preparation::Result::kFailed, written.error};
        return {};
    }
    // A recording is encoded for the archive at the lowest priority; a stop of the sender ends it (see
    // WriteVideoObject), and nothing of it is left.
    const dicom::ObjectResult written = dicom::WriteVideoObject(input, objectPath, stop);
    // Looked at before the result, so that an encoding broken off by a stop does not count as a
    // failed attempt.
    if (stop.stop_requested()) return {Preparation::Result::kStopped, {}};
    if (!written.ok()) return {Preparation::Result::kFailed, written.error};
    return {};
}

}  // namespace archive
