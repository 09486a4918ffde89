#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "archive/archive_settings.h"
#include "archive/association.h"
#include "archive/peer_result.h"

namespace archive {

class NetworkStop;

// The contexts the sender proposes on every association it opens: stills (VL Endoscopic Image in JPEG
// Baseline), recordings (Video Endoscopic Image in H.264 High profile level 4.1) and, with storage
// commitment, the commitment request; so that a run of both kinds and their commitment requests needs one
// association.
std::vector<ProposedContext> StandingContexts(bool storageCommitment);

// One association with the archive kept open across consecutive exchanges (stores, commitment requests):
// opening one costs more than sending a still. Each exchange asks for the context it needs. The open
// association serves when it accepted that context; when it was never proposed there, the open association
// is released and a new one opened proposing the standing contexts and every other context asked for so
// far. An association the archive ended meanwhile (it may end one it finds idle) or idle longer than a few
// seconds is not used again. Used by one thread; the stop breaks off whatever it waits for.
class Session {
public:
    Session(ArchiveSettings settings, NetworkStop* stop, std::vector<ProposedContext> standing = {});
    // Releases the open association.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    struct Use {
        Association* association = nullptr;
        unsigned char context = 0;  // the accepted context's id
    };
    // The association to exchange on and its context for `needed` (the abstract syntax in any of the
    // transfer syntaxes). Nothing when no association could be opened, or the archive did not accept the
    // context, with `failure` telling why (kNotAccepted for the latter).
    std::optional<Use> For(const ProposedContext& needed, PeerResult& failure);
    // The exchange is over. After a failure of the network (`broken`: no answer, the connection broke off)
    // the association is aborted and the next exchange starts on a fresh one; else it stays open.
    void Done(bool broken);
    // Releases the open association, if any (nothing more is due, or the sender stops).
    void Release();
    bool open() const { return m_association != nullptr; }
    // Whether the sender is being stopped (what failed was broken off by the stop).
    bool stopped() const;

private:
    using Clock = std::chrono::steady_clock;

    const ArchiveSettings m_settings;
    NetworkStop* const m_stop;
    // Proposed on every new association: the standing contexts and those asked for since.
    std::vector<ProposedContext> m_contexts;
    std::unique_ptr<Association> m_association;
    Clock::time_point m_idleSince;
};

}  // namespace archive
