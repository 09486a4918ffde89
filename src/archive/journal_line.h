#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "archive/outbox_item.h"

// One line of the outbox's journal, written and read back.
//
// A line is "<crc> <record>\n": the CRC-32 of the record in eight lowercase hex digits, a space, the record.
// A record is tab-separated fields, the first naming its kind:
//   put  <id> <state> <attempts> <next try, ms since 1970> <capture> <object file> <SOP class UID>
//        <SOP instance UID> <transaction UID> <reason> <examination start>
//                                                            the item as it now stands (new or changed)
//   drop <id>                                                the item left the outbox
// In the text fields a backslash, tab, newline, carriage return and NUL are written as \\ \t \n \r \0, so
// every other byte of a path or a reason is stored as it is and a record never spans two lines.
namespace archive {

struct DropRecord {
    std::uint64_t id = 0;
};

using JournalRecord = std::variant<OutboxItem, DropRecord>;

// The line for a record, with its checksum and the closing newline.
std::string JournalLine(const JournalRecord& record);

// The record of one line (without its newline); nothing when the line is torn, corrupt or of an unknown
// kind.
std::optional<JournalRecord> ParseJournalLine(const std::string& line);

// The pieces, for other files kept the same way: "<crc> <body>\n", and the body of such a line (without its
// newline) when its checksum matches; text fields escaped as above and split at the tabs.
std::string CheckedLine(const std::string& body);
std::optional<std::string> CheckedBody(const std::string& line);
void AppendEscaped(std::string& out, const std::string& text);
std::optional<std::string> Unescaped(const std::string& field);
std::vector<std::string> Fields(const std::string& record);

}  // namespace archive
