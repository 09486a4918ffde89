/*
 * Keeps examination records as small text files: a header line, the capture ID, then one "key:
 * value" line for each text field. SaveExamination and LoadExamination both walk kFields, so a
 * field added there is written and read alike. ExaminationFile gives both the same path from ID
 * and date, and a file is accepted only when the ID and date inside it agree with those asked for.
 */
#include "worklist/examination_record.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "storage/file_io.h"
#include "worklist/person_name.h"

namespace worklist {
namespace {

// Loading compares this line whole, so changing it makes LoadExamination refuse the records
// already on disk.
constexpr std::string_view kHeader = "Vistrel examination record 1";

struct Field {
    std::string_view key;
    std::string ExaminationRecord::*member;
};

// These keys are the file format. Renaming one makes its value in existing files be skipped on
// loading, and for "date" the whole record is then refused. A key must not contain ": ", where the
// line is split.
constexpr Field kFields[] = {
    {"date", &ExaminationRecord::date},
    {"patient id", &ExaminationRecord::patient_id},
    {"patient name", &ExaminationRecord::patient_name},
    {"birth date", &ExaminationRecord::birth_date},
    {"sex", &ExaminationRecord::sex},
    {"accession number", &ExaminationRecord::accession_number},
    {"requested procedure", &ExaminationRecord::requested_procedure_description},
    {"study instance uid", &ExaminationRecord::study_instance_uid},
};

// Joined without a separator, so `dataFolder` has to end in '/'.
std::string Folder(const std::string& dataFolder) {
    return dataFolder + "examinations/";
}

}  // namespace

// The ID and date are the caller's; the entry's own capture_id and scheduled_date are not
// consulted.
ExaminationRecord RecordOf(const Entry& entry, int captureId, const std::string& date) {
    ExaminationRecord record;
    record.capture_id = captureId;
    record.date = date;
    record.patient_id = entry.patient_id;
    record.patient_name = entry.patient_name;
    record.birth_date = entry.birth_date;
    record.sex = entry.sex;
    record.accession_number = entry.accession_number;
    record.requested_procedure_description = entry.requested_procedure_description;
    record.study_instance_uid = entry.study_instance_uid;
    return record;
}

std::string ExaminationFile(const std::string& dataFolder, int captureId, const std::string& date) {
    // ID 1234 on "20240131" gives "00001234-20240131.txt". The precision in "%.8s" bounds the
    // date, so the name fits the buffer.
    char name[64];
    // The date is only ever the program's own YYYYMMDD; anything else would not make a name of digits.
    std::snprintf(name, sizeof name, "%08d-%.8s.txt", captureId, date.c_str());
    return Folder(dataFolder) + name;
}

bool SaveExamination(const std::string& dataFolder, const ExaminationRecord& record, std::string& error) {
    const std::string path = ExaminationFile(dataFolder, record.capture_id, record.date);
    std::error_code code;
    // A folder that already exists is no error here, so this can run before each save.
    std::filesystem::create_directories(Folder(dataFolder), code);
    if (code) {
        error = "cannot make the folder " + Folder(dataFolder) + ": " + code.message();
        return false;
    }
    std::string content(kHeader);
    content += "\ncapture id: " + std::to_string(record.capture_id) + "\n";
    // Every value is one printable line (PrintableUtf8), so each reads back as it was written.
    for (const Field& field : kFields)
        content.append(field.key).append(": ").append(PrintableUtf8(record.*field.member)).append("\n");
    if (!storage::WriteFileAtomically(path, content)) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

std::optional<ExaminationRecord> LoadExamination(const std::string& dataFolder, int captureId,
                                                 const std::string& date) {
    std::string content;
    if (!storage::ReadWholeFile(ExaminationFile(dataFolder, captureId, date), content)) return std::nullopt;
    std::string_view rest(content);
    ExaminationRecord record;
    bool headerSeen = false;
    bool idSeen = false;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        // A last line without a newline is still read: `end` is npos, the line takes all that is
        // left and `rest` becomes empty, which ends the loop.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!headerSeen) {
            if (line != kHeader) return std::nullopt;
            headerSeen = true;
            continue;
        }
        // The first ": " splits the line, so a value may itself contain one: "sex: a: b" reads
        // back as "a: b".
        const std::size_t colon = line.find(": ");
        if (colon == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, colon);
        const std::string_view value = line.substr(colon + 2);
        if (key == "capture id") {
            // Compared as text with the form SaveExamination writes, without leading zeros,
            // although the file name has them.
            idSeen = value == std::to_string(captureId);
            continue;
        }
        for (const Field& field : kFields)
            if (key == field.key) record.*field.member = PrintableUtf8(value);
    }
    // An empty file ends up here with no header seen, and a missing date line fails the comparison
    // with the date asked for.
    if (!headerSeen || !idSeen || record.date != date) return std::nullopt;
    record.capture_id = captureId;
    return record;
}

}  // namespace worklist
