#pragma once

#include <string>

#include "storage/capture_clock.h"

// Dates and times as DICOM writes them (DA "YYYYMMDD", TM "HHMMSS", DT "YYYYMMDDHHMMSS"), in the room's
// local time as the capture names carry them.
namespace dicom {

std::string DicomDate(const storage::CaptureTime& t);
std::string DicomTime(const storage::CaptureTime& t);
std::string DicomDateTime(const storage::CaptureTime& t);

}  // namespace dicom
