#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "archive/outbox.h"
#include "storage/capture_clock.h"

// Which captures go to the archive, and the outbox item a new one becomes.
namespace archive {

inline constexpr char kVlEndoscopicImageStorage[] = "1.2.840.10008.5.1.4.1.1.77.1.1";
inline constexpr char kVideoEndoscopicImageStorage[] = "1.2.840.10008.5.1.4.1.1.77.1.1.1";

// The item for a capture just listed: `relativeCapture` as the save folder names it (year folder, '/',
// name), `examinationStart` the moment the examination it belongs to began, `instanceUid` the object's own
// UID. Its object file is "<instanceUid>.dcm", made when the sender comes to it. Nothing, and why, for a
// capture the archive does not take: not a capture name, a temporary recording, a legacy name or an old
// recording format, a reference copy (its ID is a category, not a patient).
std::optional<NewItem> ItemForCapture(std::string_view relativeCapture,
                                      const storage::CaptureTime& examinationStart,
                                      const std::string& instanceUid, std::string& why);

// "YYYYMMDDHHMMSS" and back; nothing for text that is not such a moment.
std::string ExaminationStartText(const storage::CaptureTime& t);
std::optional<storage::CaptureTime> ParseExaminationStart(std::string_view text);

// The examination a recording's name begins: its own time, the real year for a temporary recording (whose
// name carries the year + 100). Nothing for a name that is not a capture's.
std::optional<storage::CaptureTime> ExaminationStartOfRecording(std::string_view relativeRecording);

}  // namespace archive
