/*
 * Cuts both search keys out of a capture's path by counting back from the end.
 */
#include "storage/search_keys.h"

#include "storage/capture_names.h"
#include "storage/leading_number.h"

namespace storage {

std::optional<int> IdForSearch(const std::string& fullPath) {
    const std::size_t slash = fullPath.find_last_of('/');
    const std::string_view name =
        std::string_view(fullPath).substr(slash == std::string::npos ? 0 : slash + 1);
    // Sizes are unsigned, so a shorter name would make the subtraction below wrap round.
    if (name.size() < kCaptureNameTailLength) return std::nullopt;
    return LeadingNumber(name.substr(0, name.size() - kCaptureNameTailLength));
}

std::optional<std::string> DateTextForSearch(const std::string& fullPath) {
    if (fullPath.size() < kCaptureNameTailLength) return std::nullopt;
    std::string date = fullPath.substr(fullPath.size() - kCaptureNameTailLength, 8);
    // "0000123421240615103110.wmv" is cut at 26 - 18 = 8: "21240615" becomes "20240615".
    date[1] = '0';
    return date;
}

}  // namespace storage
