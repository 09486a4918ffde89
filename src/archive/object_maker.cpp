#include "archive/object_maker.h"

#include <filesystem>

#include "archive/capture_item.h"
#include "dicom/capture_identity.h"

namespace archive {

Preparation MakeObject(const OutboxItem& item, const std::string& objectPath, const ObjectContext& context,
                       const std::function<bool()>& stopped) {
    const std::string capturePath = context.saveFolder + item.capture;
    std::error_code error;
    if (!std::filesystem::is_regular_file(capturePath, error)) return {Preparation::Result::kGone, {}};
    const std::optional<dicom::CaptureIdentity> identity = dicom::IdentityOfCapture(item.capture);
    const std::optional<storage::CaptureTime> start = ParseExaminationStart(item.examination_start);
    if (!identity || !start) {
        return {Preparation::Result::kGone, "the capture " + item.capture + " has no patient ID or date in its name"};
    }
    if (stopped()) return {Preparation::Result::kStopped, {}};
    if (item.sop_class_uid == kVlEndoscopicImageStorage) {
        dicom::StillObjectInput input;
        input.capturePath = capturePath;
        input.examinationStart = *start;
        input.studyUid = context.uids.StudyUid(identity->patientId, *start);
        input.seriesUid = context.uids.SeriesUid(identity->patientId, *start);
        input.instanceUid = item.sop_instance_uid;
        input.instanceNumber = static_cast<int>(item.id % 1000000000);
        input.equipment = context.equipment;
        const dicom::StillObjectResult written = dicom::WriteStillObject(input, objectPath);
        if (!written.ok()) return {Preparation::Result::kFailed, written.error};
        return {};
    }
    return {Preparation::Result::kFailed, "recordings cannot be sent yet: " + item.capture};
}

}  // namespace archive
