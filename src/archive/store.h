#pragma once

#include <string>

#include "archive/archive_settings.h"
#include "archive/object_reference.h"
#include "archive/peer_result.h"

namespace archive {

class NetworkStop;
class Session;

// Sends one DICOM file to the archive (C-STORE) on the session's association, in the file's own SOP class and
// transfer syntax (an uncompressed file may also go in the other uncompressed syntaxes). Done (a warning
// status too: the archive kept the object), or the archive's failure status with its meaning, or why the
// network failed (the association is aborted then). `sent`, when given, receives the SOP class and instance
// the file holds.
PeerResult Store(Session& session, const std::string& file, ObjectReference* sent = nullptr);

// The same on an association of its own, released when done.
PeerResult Store(const ArchiveSettings& settings, const std::string& file, NetworkStop* stop = nullptr,
                 ObjectReference* sent = nullptr);

}  // namespace archive
