#include "dicom/capture_object.h"

#include <unistd.h>

#include <climits>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcvrui.h>

#include "dicom/dicom_dates.h"

namespace dicom {
namespace {

// The longest start of the UTF-8 `text` that fits in `bytes` bytes, never cutting a character in two: the
// archives count a text's length in bytes.
std::string FirstBytes(const std::string& text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;  // inside a character
    return text.substr(0, end);
}

// A text for an attribute of one value: a backslash would split it in two values, and control characters
// have no place in it, so they become '/' and spaces. At most `bytes` bytes are kept.
std::string SingleValue(const std::string& text, std::size_t bytes) {
    std::string value = FirstBytes(text, bytes);
    for (char& c : value) {
        if (c == '\\') c = '/';
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    }
    return value;
}

bool IsAscii(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

bool IsUid(const std::string& uid) {
    return !uid.empty() && DcmUniqueIdentifier::checkStringValue(OFString(uid.c_str()), "1").good();
}

}  // namespace

std::string StationName() {
    char host[HOST_NAME_MAX + 1] = {};
    if (::gethostname(host, sizeof host - 1) != 0) return {};
    return FirstBytes(host, 16);
}

std::string UidProblem(const CaptureObjectInput& input) {
    for (const std::string* uid : {&input.studyUid, &input.seriesUid, &input.instanceUid})
        if (!IsUid(*uid))
            return "Not a valid UID for the object of " + input.capturePath + ": \"" + *uid + "\"";
    return {};
}

void AttributeFiller::Text(const DcmTagKey& tag, const std::string& value) {
    Keep(dataset_.putAndInsertOFStringArray(tag, OFString(value.data(), value.size())), tag);
}

void AttributeFiller::Number(const DcmTagKey& tag, Uint16 value) {
    Keep(dataset_.putAndInsertUint16(tag, value), tag);
}

void AttributeFiller::EmptySequence(const DcmTagKey& tag) {
    Keep(dataset_.insertEmptyElement(tag), tag);
}

void AttributeFiller::Insert(DcmElement* element) {
    Keep(dataset_.insert(element, true), element->getTag());
}

void AttributeFiller::Keep(const OFCondition& status, const DcmTagKey& tag) {
    if (status.good() || !error_.empty()) return;
    error_ = std::string(tag.toString().c_str()) + ": " + status.text();
}

void FillCaptureAttributes(AttributeFiller& fill, const char* sopClassUid, const CaptureObjectInput& input,
                           const CaptureIdentity& who) {
    const Equipment& equipment = input.equipment;
    const std::string institution = SingleValue(equipment.institutionName, 64);
    const std::string station = SingleValue(equipment.stationName, 16);
    const std::string model = SingleValue(equipment.modelName, 64);
    const std::string software = SingleValue(equipment.softwareVersions, 64);
    PatientDetails patient = input.patient.value_or(PatientDetails{});
    // A person name holds up to three groups of 64 characters; the others are single short values.
    patient.name = SingleValue(patient.name, 3 * 64 + 2);
    if (patient.birthDate.size() != 8 ||
        patient.birthDate.find_first_not_of("0123456789") != std::string::npos)
        patient.birthDate.clear();
    if (patient.sex != "M" && patient.sex != "F" && patient.sex != "O") patient.sex.clear();
    patient.accessionNumber = SingleValue(patient.accessionNumber, 16);
    patient.procedureDescription = SingleValue(patient.procedureDescription, 64);
    patient.patientId = SingleValue(patient.patientId, 64);
    const bool worklistId = !patient.patientId.empty() && IsAscii(patient.patientId);

    // SOP Common
    fill.Text(DCM_SOPClassUID, sopClassUid);
    fill.Text(DCM_SOPInstanceUID, input.instanceUid);
    if (!IsAscii(institution) || !IsAscii(station) || !IsAscii(model) || !IsAscii(software) ||
        !IsAscii(patient.name) || !IsAscii(patient.accessionNumber) || !IsAscii(patient.procedureDescription))
        fill.Text(DCM_SpecificCharacterSet, "ISO_IR 192");
    // Patient: the ID, and what the worklist said of the patient when the examination was chosen from it.
    fill.Text(DCM_PatientName, patient.name);
    fill.Text(DCM_PatientID, worklistId ? patient.patientId : who.patientId);
    fill.Text(DCM_PatientBirthDate, patient.birthDate);
    fill.Text(DCM_PatientSex, patient.sex);
    // General Study: the patient's examination day, or the order's study from the worklist.
    fill.Text(DCM_StudyInstanceUID, IsUid(patient.studyInstanceUid) ? patient.studyInstanceUid : input.studyUid);
    fill.Text(DCM_StudyDate, DicomDate(input.examinationStart));
    fill.Text(DCM_StudyTime, DicomTime(input.examinationStart));
    fill.Text(DCM_ReferringPhysicianName, "");
    fill.Text(DCM_StudyID, "");
    fill.Text(DCM_AccessionNumber, patient.accessionNumber);
    if (!patient.procedureDescription.empty()) fill.Text(DCM_StudyDescription, patient.procedureDescription);
    // General Series: the examination.
    fill.Text(DCM_Modality, "ES");
    fill.Text(DCM_SeriesInstanceUID, input.seriesUid);
    fill.Text(DCM_SeriesNumber, std::to_string(input.seriesNumber));
    fill.Text(DCM_Laterality, "");  // which ear or side, when a paired part was examined: not known here
    fill.Text(DCM_SeriesDate, DicomDate(input.examinationStart));
    fill.Text(DCM_SeriesTime, DicomTime(input.examinationStart));
    // General Equipment
    fill.Text(DCM_Manufacturer, "Vistrel");
    fill.Text(DCM_InstitutionName, institution);
    fill.Text(DCM_StationName, station);
    fill.Text(DCM_ManufacturerModelName, model);
    fill.Text(DCM_SoftwareVersions, software);
    // General Image and VL Image: the capture's moment.
    fill.Text(DCM_InstanceNumber, std::to_string(input.instanceNumber));
    fill.Text(DCM_PatientOrientation, "");
    fill.Text(DCM_ContentDate, DicomDate(who.time));
    fill.Text(DCM_ContentTime, DicomTime(who.time));
    fill.Text(DCM_AcquisitionDate, DicomDate(who.time));
    fill.Text(DCM_AcquisitionTime, DicomTime(who.time));
    fill.Text(DCM_AcquisitionDateTime, DicomDateTime(who.time));
    fill.Text(DCM_ImageType, "ORIGINAL\\PRIMARY");
    // Acquisition Context: nothing is known about it.
    fill.EmptySequence(DCM_AcquisitionContextSequence);
}

}  // namespace dicom
