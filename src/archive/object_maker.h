#pragma once

#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "archive/outbox_item.h"
#include "archive/sender.h"
#include "dicom/still_object.h"
#include "dicom/uids.h"

namespace archive {

// What every object of this installation is made with.
struct ObjectContext {
    std::string saveFolder;  // the captures' folder, ending in '/'
    dicom::UidMaker uids;
    dicom::Equipment equipment;
    // What the clinic's worklist said of the patient of an examination (the capture's ID, the examination's
    // day YYYYMMDD), when it was chosen from the worklist.
    std::function<std::optional<dicom::PatientDetails>(int id, const std::string& date)> patientDetails;
};

// Makes the object the item sends, at objectPath, from its capture: the still's JPEG as it is, a recording
// encoded for the archive. Study and series come from the capture's patient ID and the item's examination
// start, the instance UID is the item's own.
Preparation MakeObject(const OutboxItem& item, const std::string& objectPath, const ObjectContext& context,
                       std::stop_token stop);

}  // namespace archive
