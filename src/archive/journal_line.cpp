/*
 * Converts outbox records to checksummed text lines and back. Writing joins escaped fields with
 * tabs and puts the CRC-32 in front; reading goes the other way, checking the CRC before
 * splitting, then parsing numbers and undoing escapes. Any mismatch makes the whole line yield
 * nothing, never a partly filled record. The checksum, escaping and splitting functions stand
 * alone, so that other logs can use the same line format.
 */
#include "archive/journal_line.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <vector>

namespace archive {
namespace {

// The common reflected CRC-32, taken a byte at a time through a table built on first use. Its
// standard check value holds: "123456789" gives cbf43926. Changing any constant makes existing
// files unreadable.
std::uint32_t Crc32(const std::string& bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFU;
    for (const char ch : bytes) crc = table[(crc ^ static_cast<unsigned char>(ch)) & 0xFFU] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFU;
}

}  // namespace

// Escaping the backslash itself is what makes the text reversible: a real tab becomes backslash
// and t, while a backslash followed by t in the text becomes two backslashes and t.
void AppendEscaped(std::string& out, const std::string& text) {
    for (const char ch : text) {
        switch (ch) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\0':
                out += "\\0";
                break;
            default:
                out += ch;
        }
    }
}

std::optional<std::string> Unescaped(const std::string& field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            out += field[i];
            continue;
        }
        // Steps to the character after the backslash; a field ending in a lone backslash is
        // malformed.
        if (++i == field.size()) return std::nullopt;
        switch (field[i]) {
            case '\\':
                out += '\\';
                break;
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case '0':
                // Appended as a single character, since a string literal here would end at the NUL
                // and add nothing.
                out += '\0';
                break;
            default:
                return std::nullopt;
        }
    }
    return out;
}

namespace {

// The whole field must be the number: "12x", an empty field, a leading space or plus sign, and a
// value too large for the type are all refused.
template <typename Number>
std::optional<Number> ParseNumber(const std::string& field) {
    Number value{};
    const char* end = field.data() + field.size();
    const auto [ptr, error] = std::from_chars(field.data(), end, value);
    if (error != std::errc() || ptr != end || field.empty()) return std::nullopt;
    return value;
}

// These words are the file format and must match ParseState; a renamed word would make lines
// already written unreadable. Note that kAwaitingCommitment is stored as "sent".
const char* StateName(ItemState state) {
    switch (state) {
        case ItemState::kWaiting:
            return "waiting";
        case ItemState::kAwaitingCommitment:
            return "sent";
        case ItemState::kFailed:
            return "failed";
    }
    return "waiting";
}

std::optional<ItemState> ParseState(const std::string& name) {
    if (name == "waiting") return ItemState::kWaiting;
    if (name == "sent") return ItemState::kAwaitingCommitment;
    if (name == "failed") return ItemState::kFailed;
    return std::nullopt;
}

std::string Record(const JournalRecord& record) {
    std::string out;
    if (const auto* drop = std::get_if<DropRecord>(&record)) {
        out = "drop\t" + std::to_string(drop->id);
        return out;
    }
    const OutboxItem& item = std::get<OutboxItem>(record);
    // Whole milliseconds are stored, so a time read back may differ from the original by less than
    // one millisecond.
    const auto nextMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(item.next_try.time_since_epoch()).count();
    out = "put\t" + std::to_string(item.id) + '\t' + StateName(item.state) + '\t' +
          std::to_string(item.attempts) + '\t' + std::to_string(nextMs);
    // Five fields are already in place and these seven make twelve, the count ParseJournalLine
    // demands. The order must stay the same as in its texts array.
    for (const std::string* text :
         {&item.capture, &item.object_file, &item.sop_class_uid, &item.sop_instance_uid,
          &item.transaction_uid, &item.reason, &item.examination_start}) {
        out += '\t';
        AppendEscaped(out, *text);
    }
    return out;
}

}  // namespace

// Empty fields are kept: two tabs in a row give an empty string between them. An empty record
// gives one empty field, so the result always has an element 0.
std::vector<std::string> Fields(const std::string& record) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = record.find('\t', start);
        fields.push_back(record.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

std::string CheckedLine(const std::string& body) {
    char crc[16];
    // Zero-padded to eight digits, so the body always begins at offset 9, where CheckedBody looks
    // for it.
    std::snprintf(crc, sizeof crc, "%08x ", static_cast<unsigned>(Crc32(body)));
    return crc + body + '\n';
}

std::optional<std::string> CheckedBody(const std::string& line) {
    // The length is checked first, so that index 8 and the substr below stay in range. A line of
    // exactly nine characters has an empty body.
    if (line.size() < 9 || line[8] != ' ') return std::nullopt;
    std::string body = line.substr(9);
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(Crc32(body)));
    // Compared as text, so the digits must be lowercase, as CheckedLine writes them.
    if (line.compare(0, 8, crc) != 0) return std::nullopt;
    return body;
}

std::string JournalLine(const JournalRecord& record) {
    return CheckedLine(Record(record));
}

std::optional<JournalRecord> ParseJournalLine(const std::string& line) {
    const std::optional<std::string> body = CheckedBody(line);
    if (!body) return std::nullopt;

    const std::vector<std::string> fields = Fields(*body);
    // Reading element 0 needs no size check, because Fields returns at least one.
    if (fields[0] == "drop" && fields.size() == 2) {
        const auto id = ParseNumber<std::uint64_t>(fields[1]);
        if (!id) return std::nullopt;
        return DropRecord{*id};
    }
    if (fields[0] != "put" || fields.size() != 12) return std::nullopt;
    OutboxItem item;
    const auto id = ParseNumber<std::uint64_t>(fields[1]);
    const auto state = ParseState(fields[2]);
    const auto attempts = ParseNumber<int>(fields[3]);
    const auto nextMs = ParseNumber<std::int64_t>(fields[4]);
    // The optionals are checked together before any is dereferenced below.
    if (!id || !state || !attempts || !nextMs) return std::nullopt;
    item.id = *id;
    item.state = *state;
    item.attempts = *attempts;
    item.next_try = WallClock::time_point(
        std::chrono::duration_cast<WallClock::duration>(std::chrono::milliseconds(*nextMs)));
    std::string* texts[] = {&item.capture,          &item.object_file,     &item.sop_class_uid,
                            &item.sop_instance_uid, &item.transaction_uid, &item.reason,
                            &item.examination_start};
    // The text fields start at index 5, after the kind and four parsed fields, and run to index
    // 11.
    for (std::size_t i = 0; i < 7; ++i) {
        auto text = Unescaped(fields[5 + i]);
        if (!text) return std::nullopt;
        *texts[i] = std::move(*text);
    }
    return item;
}

}  // namespace archive
