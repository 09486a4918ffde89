#pragma once

#include <functional>
#include <string>
#include <vector>

// The folder scan behind the data file's rebuild: every still and recording below the save folder.
namespace storage {

// What the directory listing says an entry is. Network and FUSE file systems often say nothing (kUnknown).
enum class EntryType { kUnknown, kFile, kFolder, kLink, kOther };

struct FolderEntry {
    std::string name;
    EntryType type = EntryType::kUnknown;
};

// Lists one folder ("." and ".." left out) with the types the listing reports. False when the folder
// cannot be opened.
using FolderLister = std::function<bool(const std::string& folder, std::vector<FolderEntry>& entries)>;
bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries);

// Appends one line per capture found below the folder (its path ends in '/') to lines: the last five
// characters of the containing folder's path, the file name and '\n'. Folders are entered, links to
// folders never (a link pointing up the tree would repeat the tree without end); links to files are
// listed. An entry of unknown type is looked at without following links. Returns the number of lines.
int ScanCaptures(const std::string& folder, std::string& lines, const FolderLister& list = ListFolder);

}  // namespace storage
