/*
 * Builds the temporary name purely as text, without touching the disk.
 */
#include "storage/partial_name.h"

namespace storage {

std::string PartialPathFor(const std::string& target, std::string_view extension) {
    const std::size_t slash = target.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string path = target;
    // Starts after the last slash, so dots in folder names stay.
    for (std::size_t i = nameStart; i < path.size(); ++i)
        if (path[i] == '.') path[i] = '_';
    path += ".partial";
    path += extension;
    return path;
}

}  // namespace storage
