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

// The lines of a text, sorted, for comparing listings whose order is not part of the rule.
inline Lines SortedLines(const std::string& text) {
    Lines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

}  // namespace storage_test
