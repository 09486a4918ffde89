#pragma once

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

// Small text helpers the storage tests share.
namespace storage_test {

using Lines = std::vector<std::string>;

inline std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// Lines as a data file holds them, each ended by a line feed.
inline std::string JoinLines(const Lines& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// The lines of a text, sorted, for comparing listings whose order is not part of the rule.
inline Lines SortedLines(const std::string& text) {
    Lines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

}  // namespace storage_test
