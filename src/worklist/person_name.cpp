/*
 * Makes names and other received text fit for one line on the screen. ReadableName cleans the
 * whole name with PrintableUtf8 first, then splits it into groups at '=' and lets ReadableGroup
 * split each at '^' and put the components in reading order.
 */
#include "worklist/person_name.h"

#include <array>
#include <vector>

#include "storage/cp932.h"

namespace worklist {
namespace {

// Empty parts are kept because a component is known by its position: "a^^b" gives "a", "" and "b",
// and an empty text gives one empty part.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(
            text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// One group: family^given^middle^prefix^suffix as "prefix family given middle suffix".
std::string ReadableGroup(std::string_view group) {
    const std::vector<std::string_view> parts = Split(group, '^');
    // A name may stop after any component; those it does not have read as empty.
    const auto part = [&](std::size_t k) {
        return k < parts.size() ? Trimmed(parts[k]) : std::string_view();
    };
    std::string out;
    // Positions in the group, in reading order: "Yamada^Taro^^Dr" comes out as "Dr Yamada Taro".
    for (const std::size_t k : std::array<std::size_t, 5>{3, 0, 1, 2, 4}) {
        const std::string_view text = part(k);
        if (text.empty()) continue;
        if (!out.empty()) out += ' ';
        out += text;
    }
    // Components beyond the fifth are not part of a name; they are shown rather than dropped.
    for (std::size_t k = 5; k < parts.size(); ++k) {
        if (Trimmed(parts[k]).empty()) continue;
        if (!out.empty()) out += ' ';
        out += Trimmed(parts[k]);
    }
    return out;
}

}  // namespace

std::string PrintableUtf8(std::string_view text) {
    std::string out = storage::WellFormedUtf8(text);
    // Control characters are single bytes in well-formed UTF-8.
    for (char& c : out) {
        // Where char is signed, bytes of multi-byte characters are negative and would pass as
        // control characters without this cast.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) c = '?';
    }
    return out;
}

std::string ReadableName(std::string_view personName) {
    // Needs to stay a named variable: the groups split from it below are views into its text.
    const std::string printable = PrintableUtf8(personName);
    std::vector<std::string> groups;
    for (const std::string_view group : Split(printable, '=')) {
        std::string readable = ReadableGroup(group);
        if (!readable.empty()) groups.push_back(std::move(readable));
    }
    // A name made only of separators or spaces has no group left, and front() needs at least one.
    if (groups.empty()) return {};
    std::string out = groups.front();
    if (groups.size() > 1) {
        out += " (";
        for (std::size_t k = 1; k < groups.size(); ++k) {
            if (k > 1) out += " / ";
            out += groups[k];
        }
        out += ')';
    }
    return out;
}

}  // namespace worklist
