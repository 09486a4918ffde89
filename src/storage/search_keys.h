#pragma once

#include <optional>
#include <string>

// What the two searches of a capture's menu take from its path.
namespace storage {

// The patient ID of the search by ID: the number the file name starts with once its last 18 characters
// (date, time, extension) are cut off; eight digits for a current name, six for a legacy one. nullopt
// for a name shorter than 18 characters or without a leading number.
std::optional<int> IdForSearch(const std::string& fullPath);

// The date of the search by date: the eight characters that begin 18 before the end of the path, with
// the second one made '0' so a temporary recording's 21xx searches its real year. nullopt when the path
// is shorter than 18 characters.
std::optional<std::string> DateTextForSearch(const std::string& fullPath);

}  // namespace storage
