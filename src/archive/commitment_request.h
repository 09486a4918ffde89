#pragma once

#include <string>
#include <vector>

#include "archive/archive_settings.h"
#include "archive/object_reference.h"
#include "archive/peer_result.h"

namespace archive {

class NetworkStop;

// Asks the archive to commit to keeping the objects (storage commitment, push model: an N-ACTION request
// to the well-known commitment instance). The archive's answer comes later, on an association of its own
// (archive/commitment_listener.h). Done when the archive took the request.
PeerResult RequestCommitment(const ArchiveSettings& settings, const std::string& transactionUid,
                             const std::vector<ObjectReference>& objects, NetworkStop* stop = nullptr);

// A new UID for a commitment transaction.
std::string NewTransactionUid();

}  // namespace archive
