#pragma once

#include "archive/archive_settings.h"
#include "archive/peer_result.h"

namespace archive {

class NetworkStop;

// Asks the archive whether it is there (C-ECHO). Done, or why not: no route, refused, rejected (with the
// archive's reason), timeout, or the archive's failure status.
PeerResult Echo(const ArchiveSettings& settings, NetworkStop* stop = nullptr);

}  // namespace archive
