/*
 * Turns one worklist response into an Entry. ReadEntry first refuses oversized values, then
 * settles the character set: DCMTK either converts the whole data set in place, or the bytes stay
 * raw and Value decodes them one by one through DecodeJapanese. Both ways end in PrintableUtf8, so
 * the texts kept are single printable lines.
 */
#include "worklist/entry_reader.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcstack.h>

#include "worklist/japanese_text.h"
#include "worklist/person_name.h"

namespace worklist {
namespace {

std::string TagText(const DcmTagKey& key) {
    char text[16];
    std::snprintf(text, sizeof text, "(%04x,%04x)", key.getGroup(), key.getElement());
    return text;
}

// The first element longer than the limit, anywhere in the data set (nested items too).
bool FindOversizedValue(DcmDataset& identifier, std::size_t limit, std::string& error) {
    DcmStack stack;
    while (identifier.nextObject(stack, OFTrue).good()) {
        DcmObject* object = stack.top();
        // Only leaves are measured: the length of a sequence or item sums up its contents and
        // could pass the limit although no single value does.
        if (object == nullptr || object->isLeaf() == OFFalse) continue;
        if (object->getLength() > limit) {
            error = "the worklist sent a value of " + std::to_string(object->getLength()) + " bytes in " +
                    TagText(object->getTag()) + ", more than the " + std::to_string(limit) + " allowed";
            return true;
        }
    }
    return false;
}

// A value already converted to UTF-8 by DCMTK, or (`japanese` holding the character set) decoded here.
bool Value(DcmItem& item, const DcmTagKey& key, const std::string* japanese, std::string& out,
           std::string& error) {
    out.clear();
    OFString value;
    // A tag that is absent or cannot be read as a string leaves `out` empty and still counts as
    // success; false is kept for values that do not decode.
    if (item.findAndGetOFStringArray(key, value).bad()) return true;
    const std::string_view bytes(value.c_str(), value.length());
    if (japanese == nullptr) {
        out = PrintableUtf8(bytes);
        return true;
    }
    const std::optional<std::string> decoded = DecodeJapanese(bytes, *japanese);
    if (!decoded) {
        error = "the worklist sent a value in " + TagText(key) +
                " that does not decode in its character set \"" + PrintableUtf8(*japanese) + "\"";
        return false;
    }
    out = PrintableUtf8(*decoded);
    return true;
}

}  // namespace

bool ReadEntry(DcmDataset& identifier, const AnswerLimits& limits, Entry& entry, std::string& error) {
    if (FindOversizedValue(identifier, limits.max_value_bytes, error)) return false;
    OFString charsetValue;
    identifier.findAndGetOFStringArray(DCM_SpecificCharacterSet, charsetValue);
    const std::string charset(charsetValue.c_str(), charsetValue.length());
    const bool japanese = IsJapaneseCharacterSet(charset);
    // Japanese sets skip the conversion so that Value still finds the original bytes and escape
    // sequences.
    const OFCondition converted = japanese ? EC_Normal : identifier.convertToUTF8();
    if (converted.bad()) {
        error = "the worklist's answer cannot be decoded from its character set \"" + PrintableUtf8(charset) +
                "\": " + converted.text();
        return false;
    }
    // Clears whatever a reused Entry held. A failure further down leaves it partly filled, so it
    // counts only when true is returned.
    entry = Entry();
    const std::string* decodeHere = japanese ? &charset : nullptr;
    const struct {
        DcmTagKey key;
        std::string Entry::*member;
    } patientValues[] = {
        {DCM_PatientID, &Entry::patient_id},
        {DCM_PatientName, &Entry::patient_name},
        {DCM_PatientBirthDate, &Entry::birth_date},
        {DCM_PatientSex, &Entry::sex},
        {DCM_AccessionNumber, &Entry::accession_number},
        {DCM_RequestedProcedureDescription, &Entry::requested_procedure_description},
        {DCM_StudyInstanceUID, &Entry::study_instance_uid},
    };
    for (const auto& value : patientValues)
        if (!Value(identifier, value.key, decodeHere, entry.*value.member, error)) return false;
    DcmItem* step = nullptr;
    // Only the first scheduled step is read; without one the date and time stay empty and the
    // entry is still accepted.
    if (identifier.findAndGetSequenceItem(DCM_ScheduledProcedureStepSequence, step, 0).good() &&
        step != nullptr) {
        if (!Value(*step, DCM_ScheduledProcedureStepStartDate, decodeHere, entry.scheduled_date, error) ||
            !Value(*step, DCM_ScheduledProcedureStepStartTime, decodeHere, entry.scheduled_time, error))
            return false;
    }
    // An ID that cannot be used for captures does not fail the entry; the verdict and its reason
    // travel with it.
    entry.capture_id = CheckCaptureId(entry.patient_id);
    return true;
}

std::string Entry::ReadableName() const {
    // The namespace must be spelled out: inside this member the plain name would find the member
    // itself, which takes no argument.
    return worklist::ReadableName(patient_name);
}

std::string Entry::ReadableTime() const {
    // "093015" gives "09:30"; a time without both hour and minutes gives an empty text, which also
    // keeps substr(2, 2) within range.
    if (scheduled_time.size() < 4) return {};
    return scheduled_time.substr(0, 2) + ":" + scheduled_time.substr(2, 2);
}

}  // namespace worklist
