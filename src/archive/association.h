#pragma once

#include <memory>
#include <string>
#include <vector>

#include "archive/archive_settings.h"
#include "archive/peer_result.h"

struct T_ASC_Association;
struct T_ASC_Network;

namespace archive {

class NetworkStop;

// A kind of object and the transfer syntaxes offered for it.
struct ProposedContext {
    std::string abstract_syntax;
    std::vector<std::string> transfer_syntaxes;
};

// An association with the archive, opened by this program (through DCMTK's ASC_ functions), released or
// aborted when destroyed.
class Association {
public:
    // Opens an association from settings.own_ae_title to the archive proposing the contexts (ids 1, 3, 5…
    // in order). Nothing on failure, with `failure` telling why: no route, refused, rejected (with DCMTK's
    // account of the archive's reason), timeout, or none of the contexts accepted.
    static std::unique_ptr<Association> Open(const ArchiveSettings& settings,
                                             const std::vector<ProposedContext>& contexts, NetworkStop* stop,
                                             PeerResult& failure);
    ~Association();
    Association(const Association&) = delete;
    Association& operator=(const Association&) = delete;

    T_ASC_Association* get() const { return m_association; }
    // The id of the accepted context proposed for the abstract syntax, 0 when it was not accepted.
    unsigned char AcceptedContext(const std::string& abstractSyntax) const;
    // The id of a context the archive accepted for the abstract syntax in one of the transfer syntaxes, 0
    // when there is none.
    unsigned char AcceptedContext(const ProposedContext& needed) const;
    // Whether the abstract syntax was proposed in each of the transfer syntaxes (accepted or not).
    bool Proposed(const ProposedContext& needed) const;
    // Whether the archive sent something or closed the connection while no answer was due: an archive
    // ends an association it finds idle for too long so (an abort, or the connection closed).
    bool EndedByPeer() const;
    // After a DIMSE failure the association is aborted instead of released.
    void MarkBroken() { m_broken = true; }

private:
    Association(T_ASC_Network* network, T_ASC_Association* association,
                std::vector<ProposedContext> proposed);

    T_ASC_Network* m_network;
    T_ASC_Association* m_association;
    const std::vector<ProposedContext> m_proposed;
    bool m_broken = false;
};

// The outcome of a failed DIMSE step (the request could not be sent or no response came), told apart as
// timeout, stopped or broken off.
PeerResult DimseFailure(const char* step, const std::string& condition, bool stopped);

}  // namespace archive
