#include "capture/examination_id_history.h"

#include <cstdio>

namespace capture {

namespace {
constexpr std::size_t kHistoryLength = 89;  // ten IDs of eight digits and nine commas
}

std::string RememberId(std::string_view history, std::string_view id) {
    if (id.find("00000000") != std::string_view::npos) return std::string(history);
    std::string old(history);
    if (const auto at = old.find(id); !id.empty() && at != std::string::npos) {
        // Remove the ID together with one separating comma: the one after it, or before it at the end.
        std::size_t from = at;
        std::size_t count = id.size();
        if (from + count < old.size() && old[from + count] == ',') {
            ++count;
        } else if (from > 0 && old[from - 1] == ',') {
            --from;
            ++count;
        }
        old.erase(from, count);
    }
    std::string result(id);
    result += ',';
    result += old;
    if (result.size() > kHistoryLength) result.resize(kHistoryLength);
    return result;
}

std::string EightDigitId(int id) {
    char text[16];
    std::snprintf(text, sizeof text, "%08d", id);
    return text;
}

}  // namespace capture
