#pragma once

#include <optional>
#include <string>

#include "worklist/worklist_entry.h"

namespace worklist {

// What the worklist said of the patient an examination was started for, kept beside the captures so that
// the DICOM objects of the examination's stills and recordings can carry it. Texts are UTF-8.
struct ExaminationRecord {
    int capture_id = 0;        // the examination's ID (the captures' names carry it)
    std::string date;          // the examination's day, YYYYMMDD
    std::string patient_id;    // the worklist's patient ID, as sent
    std::string patient_name;  // the DICOM person name, as sent (decoded to UTF-8)
    std::string birth_date;
    std::string sex;
    std::string accession_number;
    std::string requested_procedure_description;
    std::string study_instance_uid;

    friend bool operator==(const ExaminationRecord&, const ExaminationRecord&) = default;
};

// The record of the entry chosen for the examination of `captureId` on `date`.
ExaminationRecord RecordOf(const Entry& entry, int captureId, const std::string& date);

// The file of one examination: "<data folder>examinations/<ID in eight digits>-<YYYYMMDD>.txt". Its name is
// made of the program's own capture ID and the date only; nothing the worklist sent reaches it. One
// examination of a patient a day: a second one chosen the same day replaces the first's record.
std::string ExaminationFile(const std::string& dataFolder, int captureId, const std::string& date);

// Writes the record (UTF-8 "key: value" lines) through a temporary file beside it, synced and renamed over
// the old one. False with `error` naming the path on failure; an old record is then left as it was.
bool SaveExamination(const std::string& dataFolder, const ExaminationRecord& record, std::string& error);

// The record of the examination of `captureId` on `date` (YYYYMMDD); nothing when none was kept or the file
// cannot be read as one.
std::optional<ExaminationRecord> LoadExamination(const std::string& dataFolder, int captureId,
                                                 const std::string& date);

}  // namespace worklist
