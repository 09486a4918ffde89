/*
 * Walks a folder tree and appends a line for each capture file it meets. ScanCaptures prepares the
 * start path and hands it to a Scanner, which gets each folder's entries from the lister, settles
 * their types and calls itself for subfolders. One path string is shared by the whole recursion:
 * each level appends to it and cuts it back before its next entry. Lines come in the order the
 * lister gives and are not sorted.
 */
#include "storage/folder_scan.h"

#include <dirent.h>
#include <sys/stat.h>
#include <algorithm>
#include <cstring>

namespace storage {
namespace {

// The folder scan lists stills and recordings in either case, as older capture software wrote them.
bool IsIndexedName(const std::string& name) {
    // Tries each dot in turn, so "a.b.jpg" matches at its second dot and "a.jpg.bak" at its first.
    // The letters must be all lower or all upper case: "x.Jpg" is not listed.
    const char* const end = name.data() + name.size();
    for (const char* p = name.data(); (p = static_cast<const char*>(std::memchr(p, '.', end - p))) != nullptr;
         ++p) {
        // A dot and three letters need four bytes; a later dot would have even less room, so the
        // search can end here.
        if (end - p < 4) return false;
        const char a = p[1], b = p[2], c = p[3];
        if ((a == 'j' && b == 'p' && c == 'g') || (a == 'w' && b == 'm' && c == 'v') ||
            (a == 'J' && b == 'P' && c == 'G') || (a == 'W' && b == 'M' && c == 'V') ||
            (a == 'a' && b == 'v' && c == 'i') || (a == 'A' && b == 'V' && c == 'I'))
            return true;
    }
    return false;
}

EntryType TypeOf(const struct stat& status) {
    if (S_ISREG(status.st_mode)) return EntryType::kFile;
    if (S_ISDIR(status.st_mode)) return EntryType::kFolder;
    if (S_ISLNK(status.st_mode)) return EntryType::kLink;
    return EntryType::kOther;
}

// The entry's own type: what the listing said, or what the entry itself is when it said nothing. A link
// stays a link here; following it is decided by the caller.
EntryType OwnType(const std::string& path, EntryType listed) {
    if (listed != EntryType::kUnknown) return listed;
    struct stat status {};
    // An entry that cannot be examined, such as one deleted since the listing, counts as kOther
    // and is passed over.
    if (::lstat(path.c_str(), &status) != 0) return EntryType::kOther;
    return TypeOf(status);
}

class Scanner {
public:
    Scanner(std::string& lines, const FolderLister& list) : m_lines(lines), m_list(list) {}

    // The folder must end in '/', since entry names are appended directly. On return it holds the
    // same text as on entry.
    void Scan(std::string& folder) {
        std::vector<FolderEntry> entries;
        // A folder that cannot be listed adds no lines, and the scan goes on with its siblings.
        if (!m_list(folder, entries)) return;
        const std::size_t folderLength = folder.size();
        // "gazou/2024/" gives "2024/". The min keeps the start position from wrapping below zero
        // for a path shorter than five characters.
        const std::string prefix = folder.substr(folderLength - std::min<std::size_t>(5, folderLength));
        for (const FolderEntry& entry : entries) {
            folder += entry.name;
            EntryType type = OwnType(folder, entry.type);
            if (type == EntryType::kLink) {
                struct stat target {};
                // Only a link that leads to a regular file is kept; a broken link or one to a
                // folder becomes kOther, so the recursion below never enters it.
                type = ::stat(folder.c_str(), &target) == 0 && S_ISREG(target.st_mode) ? EntryType::kFile
                                                                                       : EntryType::kOther;
            }
            if (type == EntryType::kFolder) {
                folder += '/';
                Scan(folder);
            } else if (type == EntryType::kFile && IsIndexedName(entry.name) &&
                       entry.name.find_first_of("\r\n") == std::string::npos) {
                // A name with a line break would split into two bogus lines of the data file.
                m_lines += prefix;
                m_lines += entry.name;
                m_lines += '\n';
                ++m_count;
            }
            // Takes off the entry's name, and the '/' added for a subfolder, before the next name
            // is appended.
            folder.resize(folderLength);
        }
    }

    int count() const { return m_count; }

private:
    std::string& m_lines;
    const FolderLister& m_list;
    int m_count = 0;
};

}  // namespace

bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries) {
    entries.clear();
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return false;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        // Entering "." or ".." would recurse without end; other names starting with a dot are
        // kept.
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        EntryType type = EntryType::kOther;
        switch (entry->d_type) {
            case DT_UNKNOWN:
                type = EntryType::kUnknown;
                break;
            case DT_REG:
                type = EntryType::kFile;
                break;
            case DT_DIR:
                type = EntryType::kFolder;
                break;
            case DT_LNK:
                type = EntryType::kLink;
                break;
            default:
                break;
        }
        entries.push_back({name, type});
    }
    ::closedir(dir);
    return true;
}

int ScanCaptures(const std::string& folder, std::string& lines, const FolderLister& list) {
    // Without this check an empty folder would become "/" below and the whole file system would be
    // scanned.
    if (folder.empty()) return 0;
    std::string path = folder;
    if (path.back() != '/') path += '/';
    Scanner scanner(lines, list);
    scanner.Scan(path);
    return scanner.count();
}

}  // namespace storage
