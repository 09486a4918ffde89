#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace archive {

// Where an item of the outbox stands with the archive.
enum class ItemState {
    kWaiting,             // not sent yet, or to be sent again
    kAwaitingCommitment,  // stored; the archive has still to confirm it keeps it
    kFailed,              // the last attempt failed (reason says why); tried again at next_try
};

using WallClock = std::chrono::system_clock;

// One capture to send to the archive. The times are wall-clock times, so they mean the same after a
// restart.
struct OutboxItem {
    std::uint64_t id = 0;     // given by the outbox, rising: the order items are worked in
    std::string capture;      // the capture's path relative to the save folder, as the user's bytes
    std::string object_file;  // the DICOM object file sent for it
    std::string sop_class_uid;
    std::string sop_instance_uid;
    int attempts = 0;                // sending attempts that failed so far
    WallClock::time_point next_try;  // not sent before this time
    ItemState state = ItemState::kWaiting;
    std::string reason;           // why the last attempt failed, in the archive's or the network's words
    std::string transaction_uid;  // the commitment request the item waits for (kAwaitingCommitment)
    // When the examination the capture belongs to began ("YYYYMMDDHHMMSS", local time): its study and
    // series. Empty when the object was made before it was queued.
    std::string examination_start;

    bool operator==(const OutboxItem&) const = default;
};

}  // namespace archive
