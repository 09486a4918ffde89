#include "storage/search_keys.h"

#include "storage/leading_number.h"

namespace storage {

namespace {
constexpr std::size_t kTailLength = 18;  // YYYYMMDDhhmmss and the extension
}

std::optional<int> IdForSearch(const std::string& fullPath) {
    const std::size_t slash = fullPath.find_last_of('/');
    const std::string_view name =
        std::string_view(fullPath).substr(slash == std::string::npos ? 0 : slash + 1);
    if (name.size() < kTailLength) return std::nullopt;
    return LeadingNumber(name.substr(0, name.size() - kTailLength));
}

std::optional<std::string> DateTextForSearch(const std::string& fullPath) {
    if (fullPath.size() < kTailLength) return std::nullopt;
    std::string date = fullPath.substr(fullPath.size() - kTailLength, 8);
    date[1] = '0';
    return date;
}

}  // namespace storage
