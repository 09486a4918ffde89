/*
 * Writes a time as zero-padded digits: 5 March 2024, 09:07:02 gives "20240305" and "090702", and
 * the two joined for the combined form.
 */
#include "dicom/dicom_dates.h"

#include <cstdio>

namespace dicom {

std::string DicomDate(const storage::CaptureTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d", t.year, t.month, t.day);
    return text;
}

std::string DicomTime(const storage::CaptureTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d%02d%02d", t.hour, t.minute, t.second);
    return text;
}

std::string DicomDateTime(const storage::CaptureTime& t) {
    return DicomDate(t) + DicomTime(t);
}

}  // namespace dicom
