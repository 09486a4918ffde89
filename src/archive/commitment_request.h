#pragma once

#include <string>
#include <vector>

#include "archive/archive_settings.h"
#include "archive/object_reference.h"
#include "archive/peer_result.h"

namespace archive {

class NetworkStop;
class Session;

// Asks the archive to commit to keeping the objects (storage commitment, push model: an N-ACTION request
// to the well-known commitment instance) on the session's association. The archive's answer comes later, on
// an association of its own (archive/commitment_listener.h). Done when the archive took the request;
// kNotAccepted when it does not take commitment requests.
PeerResult RequestCommitment(Session& session, const std::string& transactionUid,
                             const std::vector<ObjectReference>& objects);

// The same on an association of its own, released when done.
PeerResult RequestCommitment(const ArchiveSettings& settings, const std::string& transactionUid,
                             const std::vector<ObjectReference>& objects, NetworkStop* stop = nullptr);

}  // namespace archive
