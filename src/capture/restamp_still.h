#pragma once

#include <functional>
#include <string>

// A still moved to another patient is written again with the new ID burnt into its top-left box; the
// date and time stamped when it was taken stay.
namespace capture {

enum class RestampStillOutcome {
    kWritten,
    kUnreadable,   // the old still could not be decoded; nothing was written
    kWriteFailed,  // the new file could not be written; nothing is left of the attempt, newPath untouched
                   // unless makeRoom had already moved it away
    kRoomRefused,  // makeRoom answered false: nothing is left of the attempt, newPath untouched
};

// Runs once the new still is complete and on disk beside newPath, just before it takes newPath's name:
// where the caller moves a capture of that name out of the way. False keeps that capture and drops the
// new still.
using MakeRoom = std::function<bool()>;

// Reads oldPath, paints the live stamp's ID box for `id` over it and writes the JPEG (library default
// quality) to newPath. The bytes go to a partial file beside newPath that is renamed over it only when
// complete and synced, so an existing file of that name is replaced by the whole new still or not at all.
// oldPath may equal newPath: the still is then stamped afresh in place (oldPath is read before makeRoom).
RestampStillOutcome RestampStill(const std::string& oldPath, const std::string& newPath, int id,
                                 const MakeRoom& makeRoom = {});

}  // namespace capture
