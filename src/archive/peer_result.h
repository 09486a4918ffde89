#pragma once

#include <cstdint>
#include <string>

namespace archive {

// How an exchange with the archive ended.
enum class Outcome {
    kDone,         // the archive did what was asked (a warning status counts: it kept the object)
    kNoRoute,      // the archive's host cannot be reached: no route, unknown host, network down
    kRefused,      // the host is there but nothing listens on the archive's port
    kRejected,     // the archive refused the association (reason says why, e.g. our AE title unknown to it)
    kTimeout,      // no answer in time: connecting, negotiating or waiting for a response
    kNotAccepted,  // the archive accepted no way of sending this kind of object
    kStatus,       // the archive answered with a failure status (status, reason: its meaning)
    kBrokenOff,    // the connection broke off or was aborted in the middle
    kNoFile,       // the object to send cannot be read
    kStopped,      // the sender was stopped in the middle
};

struct PeerResult {
    Outcome outcome = Outcome::kDone;
    std::uint16_t status = 0;  // the archive's DIMSE status, when it answered
    std::string reason;        // a plain account for the screen and the log; empty when done cleanly

    bool ok() const { return outcome == Outcome::kDone; }
    // Whether the failure lies with the connection rather than with the object sent: the same would happen
    // to any other object now.
    bool archive_unreachable() const;
};

const char* OutcomeName(Outcome outcome);

}  // namespace archive
