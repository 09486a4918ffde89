/*
 * Cuts a path just after its last '/', so folder plus bare name rebuilds it.
 */
#include "storage/folder_of.h"

namespace storage {

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace storage
