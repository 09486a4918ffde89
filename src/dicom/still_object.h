#pragma once

#include <string>

#include "dicom/capture_object.h"

// A still as the archive keeps it: a VL Endoscopic Image object holding the capture's JPEG exactly as it was
// saved (JPEG Baseline transfer syntax), with the patient's ID, the examination's study and series and the
// capture's date and time as its name gives them (see capture_object.h for the UIDs).
namespace dicom {

inline constexpr char kVlEndoscopicImageStorage[] = "1.2.840.10008.5.1.4.1.1.77.1.1";
inline constexpr char kJpegBaselineTransferSyntax[] = "1.2.840.10008.1.2.4.50";

// capturePath: the still, named as the program names captures.
using StillObjectInput = CaptureObjectInput;
using StillObjectResult = ObjectResult;

// Writes the still's object to `outPath` (under a temporary name, synced, renamed). On failure the error
// says what went wrong and with which file, and nothing is left at `outPath` or its temporary name.
StillObjectResult WriteStillObject(const StillObjectInput& input, const std::string& outPath);

}  // namespace dicom
