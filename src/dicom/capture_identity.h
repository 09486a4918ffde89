#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "storage/capture_clock.h"

// Who and when a capture shows, as its file name tells it: the program keeps no more about the patient
// than the ID, so the archive gets the ID and the capture's date and time, and everything else it asks
// about the patient is left empty.
namespace dicom {

struct CaptureIdentity {
    std::string patientId;      // the digits of the name, exactly as written (eight, six in a legacy name)
    storage::CaptureTime time;  // the moment of the capture, in the room's local time
};

// The identity in a capture's path (full or relative; the last 31 characters are the capture's relative
// name). nullopt when the name is not a capture's, or is a temporary recording's (its year is not the
// capture's).
std::optional<CaptureIdentity> IdentityOfCapture(std::string_view path);

}  // namespace dicom
