/*
 * Splits a capture's path by counting back from its end, so the ID part may have any length, and
 * joins the pieces again around a new ID.
 */
#include "storage/id_change_name.h"

#include <cstdio>

#include "storage/capture_names.h"
#include "storage/leading_number.h"

namespace storage {

std::optional<IdChangeName> SplitForIdChange(const std::string& fullPath) {
    const std::size_t slash = fullPath.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string_view name = std::string_view(fullPath).substr(nameStart);
    if (name.size() < kCaptureNameTailLength) return std::nullopt;
    IdChangeName split;
    split.folder = fullPath.substr(0, nameStart);
    split.tail = std::string(name.substr(name.size() - kCaptureNameTailLength));
    // "0000123420240615103045.jpg" leaves "00001234", so 1234; a name that is all tail gives 0.
    split.oldId = LeadingNumber(name.substr(0, name.size() - kCaptureNameTailLength)).value_or(0);
    return split;
}

std::string NewIdPath(const IdChangeName& name, int newId) {
    // Eight digits is a minimum width; the longest int, "-2147483648", still fits with its
    // terminator.
    char id[16];
    std::snprintf(id, sizeof id, "%08d", newId);
    return name.folder + id + name.tail;
}

}  // namespace storage
