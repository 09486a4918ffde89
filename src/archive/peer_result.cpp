/*
 * Sorts and names the ways an exchange can end. Sender::Failed uses archive_unreachable to choose
 * between pausing all sending and delaying just the item that failed.
 */
#include "archive/peer_result.h"

namespace archive {

bool PeerResult::archive_unreachable() const {
    switch (outcome) {
        case Outcome::kNoRoute:
        case Outcome::kRefused:
        case Outcome::kRejected:
        case Outcome::kTimeout:
        case Outcome::kBrokenOff:
            return true;
        // kNotAccepted, kStatus and kNoFile concern the one object, so the items after it still
        // get their turn; kDone and kStopped are not failures of the connection.
        default:
            return false;
    }
}

const char* OutcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::kDone:
            return "done";
        case Outcome::kNoRoute:
            return "no route to the archive";
        case Outcome::kRefused:
            return "connection refused";
        case Outcome::kRejected:
            return "association rejected";
        case Outcome::kTimeout:
            return "timeout";
        case Outcome::kNotAccepted:
            return "not accepted";
        case Outcome::kStatus:
            return "failed";
        case Outcome::kBrokenOff:
            return "connection broken off";
        case Outcome::kNoFile:
            return "cannot read the object";
        case Outcome::kStopped:
            return "stopped";
    }
    // Reached only by a value outside the enumeration, as each named outcome returns above.
    return "unknown";
}

}  // namespace archive
