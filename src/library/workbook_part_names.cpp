/*
 * Works out relationship file names and converts targets between relative form and full part
 * names, purely as text, without checking that a part exists.
 */
#include "library/workbook_part_names.h"

#include <vector>

#include "storage/folder_of.h"

namespace library {

std::string RelsPathOf(const std::string& part) {
    const auto slash = part.rfind('/');
    const std::string name = slash == std::string::npos ? part : part.substr(slash + 1);
    return storage::FolderOf(part) + "_rels/" + name + ".rels";
}

std::string ResolveTarget(const std::string& sourcePart, const std::string& target) {
    // A leading '/' counts from the package root, so the source's folder is left out.
    std::string joined =
        !target.empty() && target[0] == '/' ? target.substr(1) : storage::FolderOf(sourcePart) + target;
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= joined.size()) {
        const auto slash = joined.find('/', start);
        const std::string seg =
            joined.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (seg == "..") {
            // A ".." with nothing left to remove is dropped, so the result cannot climb above the
            // package root.
            if (!segments.empty()) segments.pop_back();
        } else if (!seg.empty() && seg != ".") {
            segments.push_back(seg);
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    std::string out;
    for (const std::string& s : segments) out += (out.empty() ? "" : "/") + s;
    return out;
}

std::string RelativeTarget(const std::string& sourcePart, const std::string& targetPart) {
    std::string from = storage::FolderOf(sourcePart);
    std::string up;
    // From "xl/worksheets/sheet1.xml" to "xl/media/a.png", "xl/worksheets/" shrinks to "xl/",
    // which gives "../media/a.png". An empty folder, the root, ends the climb.
    while (!from.empty() && targetPart.compare(0, from.size(), from) != 0) {
        from.pop_back();  // the trailing '/'
        const auto slash = from.rfind('/');
        from = slash == std::string::npos ? std::string() : from.substr(0, slash + 1);
        up += "../";
    }
    return up + targetPart.substr(from.size());
}

}  // namespace library
