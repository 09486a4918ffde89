#pragma once

#include <optional>
#include <string>

// The ten reference categories are captures filed under reserved IDs: category k is 9k000000.
namespace storage {

inline constexpr int kReferenceCategories = 10;

// 90000000 + k * 1000000.
int ReferenceId(int k);

// Where a capture's copy in category k goes: the same folder, date, time and extension, the ID part of
// the name (eight characters of a current name, six of a legacy one) replaced by 9k000000.
// ".../2024/0000123420240615103045.jpg" in category 3 is ".../2024/9300000020240615103045.jpg". nullopt
// when the file is not a capture in a year folder or k is not a category.
std::optional<std::string> ReferencePath(const std::string& fullPath, int k);

}  // namespace storage
