#pragma once

#include <string>

#include "worklist/patient_id_check.h"

namespace worklist {

// One scheduled procedure step of the worklist's answer. Every text is UTF-8 and printable
// (PrintableUtf8), decoded from the answer's Specific Character Set; dates and times as DICOM writes them
// (YYYYMMDD, HHMMSS with the seconds optional).
struct Entry {
    std::string scheduled_date;    // (0040,0002) in the scheduled procedure step
    std::string scheduled_time;    // (0040,0003)
    std::string patient_id;        // (0010,0020), exactly as sent
    std::string patient_name;      // (0010,0010), the DICOM person name (groups and components as sent)
    std::string birth_date;        // (0010,0030)
    std::string sex;               // (0010,0040)
    std::string accession_number;  // (0008,0050)
    std::string requested_procedure_description;  // (0032,1060)
    std::string study_instance_uid;               // (0020,000D)
    CaptureIdCheck capture_id;  // whether the patient ID can be a capture ID (patient_id_check.h)

    // The name as shown (ReadableName), and the scheduled time as "HH:MM" ("" when none was sent).
    std::string ReadableName() const;
    std::string ReadableTime() const;
};

}  // namespace worklist
