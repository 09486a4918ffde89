#pragma once

#include <string>

namespace storage {

// The folder of a path, with its trailing '/': "gazou/2024/0000123420240615103045.jpg" -> "gazou/2024/",
// and "" for a bare name.
std::string FolderOf(const std::string& path);

}  // namespace storage
