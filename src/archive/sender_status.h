#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "archive/outbox_item.h"

namespace archive {

// What the window shows of the sending: nothing pending, or how many items wait, and the last failure and
// since when sending has been failing.
struct SenderStatus {
    std::size_t waiting = 0;                             // items the archive has not confirmed yet
    std::string last_failure;                            // empty while sending goes well
    std::optional<WallClock::time_point> failing_since;  // the first failure of the current run of them

    bool operator==(const SenderStatus&) const = default;
};

}  // namespace archive
