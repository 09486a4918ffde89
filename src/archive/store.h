#pragma once

#include <string>

#include "archive/archive_settings.h"
#include "archive/object_reference.h"
#include "archive/peer_result.h"

namespace archive {

class NetworkStop;

// Sends one DICOM file to the archive (C-STORE), proposing the file's own SOP class and transfer syntax (an
// uncompressed file may also go in the other uncompressed syntaxes). Done (a warning status too: the archive
// kept the object), or the archive's failure status with its meaning, or why the network failed. `sent`, when
// given, receives the SOP class and instance the file holds.
PeerResult Store(const ArchiveSettings& settings, const std::string& file, NetworkStop* stop = nullptr,
                 ObjectReference* sent = nullptr);

}  // namespace archive
