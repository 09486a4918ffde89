#pragma once

#include <chrono>
#include <ctime>
#include <optional>

// Captures are named and dated in the examination room's local time: these turn the clock's moments into
// calendar fields and back.
namespace storage {

struct CaptureTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

CaptureTime LocalCaptureTime(std::chrono::system_clock::time_point t);
CaptureTime LocalCaptureTime(std::time_t seconds);

// The moment the local calendar time names, with daylight saving as the system has it for that date; fields
// out of range carry over (second 60 is the next minute). nullopt when the system can represent no such
// moment.
std::optional<std::time_t> LocalSeconds(const CaptureTime& t);

}  // namespace storage
