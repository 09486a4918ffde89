#include "storage/reference_names.h"

#include <cstdio>

#include "storage/capture_names.h"

namespace storage {

int ReferenceId(int k) {
    return 90000000 + k * 1000000;
}

std::optional<std::string> ReferencePath(const std::string& fullPath, int k) {
    if (k < 0 || k >= kReferenceCategories) return std::nullopt;
    const std::size_t slash = fullPath.find_last_of('/');
    if (slash == std::string::npos) return std::nullopt;
    const std::size_t nameLength = fullPath.size() - slash - 1;
    // The year folder and the name: what the data file lists, and what tells a capture from other files.
    if (slash < 4) return std::nullopt;
    const std::optional<CaptureName> parsed = ParseCaptureName(std::string_view(fullPath).substr(slash - 4));
    if (!parsed) return std::nullopt;
    const std::size_t idLength = nameLength == 26 ? 8 : 6;
    char id[16];
    std::snprintf(id, sizeof id, "9%d000000", k);
    return fullPath.substr(0, slash + 1) + id + fullPath.substr(slash + 1 + idLength);
}

}  // namespace storage
