/*
 * Decides from a capture's name whether it goes to the archive and fills the outbox item for one
 * that does, and converts examination starts between the clock's fields and a 14-digit text. The
 * text written into an item is the one ParseExaminationStart reads back later, so both sides have
 * to keep to the same layout.
 */
#include "archive/capture_item.h"

#include <cstdio>

#include "storage/capture_names.h"
#include "storage/reference_names.h"

namespace archive {
namespace {

bool IsReferenceId(int id) {
    for (int k = 0; k < storage::kReferenceCategories; ++k)
        if (id == storage::ReferenceId(k)) return true;
    return false;
}

}  // namespace

std::optional<NewItem> ItemForCapture(std::string_view relativeCapture,
                                      const storage::CaptureTime& examinationStart,
                                      const std::string& instanceUid, std::string& why) {
    const std::optional<storage::CaptureName> name = storage::ParseCaptureName(relativeCapture);
    if (!name) {
        why = "not a capture's name";
        return std::nullopt;
    }
    if (name->temporary) {
        why = "a recording not kept yet";
        return std::nullopt;
    }
    if (name->legacy) {
        why = "a capture of an earlier version";
        return std::nullopt;
    }
    // This check needs the parsed ID and comes after the name checks, so a temporary recording is
    // reported as such whatever its ID.
    if (IsReferenceId(name->id)) {
        why = "a reference copy";
        return std::nullopt;
    }
    NewItem item;
    // Only all-lower and all-upper endings match; ".Jpg" falls through to the refusal below.
    if (name->extension == ".jpg" || name->extension == ".JPG") {
        item.sop_class_uid = kVlEndoscopicImageStorage;
    } else if (name->extension == ".wmv" || name->extension == ".WMV") {
        item.sop_class_uid = kVideoEndoscopicImageStorage;
    } else {
        why = "a recording of an earlier format";
        return std::nullopt;
    }
    item.capture = std::string(relativeCapture);
    item.object_file = instanceUid + ".dcm";
    item.sop_instance_uid = instanceUid;
    item.examination_start = ExaminationStartText(examinationStart);
    return item;
}

std::string ExaminationStartText(const storage::CaptureTime& t) {
    char text[32];
    // The zero padding keeps the fields at fixed places: 5 March 2024, 9:07:02 becomes
    // "20240305090702".
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

std::optional<storage::CaptureTime> ParseExaminationStart(std::string_view text) {
    if (text.size() != 14) return std::nullopt;
    for (const char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    // Reads digits already checked above: in "20240305090702", number(4, 2) takes "03" and gives
    // 3.
    auto number = [&](std::size_t at, std::size_t length) {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i) value = value * 10 + (text[i] - '0');
        return value;
    };
    storage::CaptureTime t{number(0, 4), number(4, 2),  number(6, 2),
                           number(8, 2), number(10, 2), number(12, 2)};
    // Each field is tested by itself, so "20240231" followed by a valid time passes. Lower bounds
    // for the time are not needed, as digits cannot give a negative number.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 ||
        t.second > 59)
        return std::nullopt;
    return t;
}

std::optional<storage::CaptureTime> ExaminationStartOfRecording(std::string_view relativeRecording) {
    const std::optional<storage::CaptureName> name = storage::ParseCaptureName(relativeRecording);
    if (!name) return std::nullopt;
    storage::CaptureTime start = name->time;
    // A temporary name with the year 2124 gives 2024.
    if (name->temporary) start.year -= 100;
    return start;
}

}  // namespace archive
