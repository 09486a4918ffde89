#include "dicom/capture_identity.h"

#include "storage/capture_names.h"

namespace dicom {

std::optional<CaptureIdentity> IdentityOfCapture(std::string_view path) {
    const std::string relative = storage::RelativePathOf(std::string(path));
    std::optional<storage::CaptureName> name = storage::ParseCaptureName(relative);
    if (!name) {
        // A legacy name is two characters shorter: the last 31 characters then begin inside the folder
        // above the year folder.
        if (relative.size() < 2) return std::nullopt;
        name = storage::ParseCaptureName(std::string_view(relative).substr(2));
        if (!name || !name->legacy) return std::nullopt;
    }
    if (name->temporary) return std::nullopt;
    const std::size_t idStart = relative.size() - storage::kCaptureNameTailLength - (name->legacy ? 6 : 8);
    CaptureIdentity identity;
    identity.patientId = relative.substr(idStart, name->legacy ? 6 : 8);
    identity.time = name->time;
    return identity;
}

}  // namespace dicom
