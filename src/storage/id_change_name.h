#pragma once

#include <optional>
#include <string>

// A capture moved to another patient keeps its folder, its date, time and extension; only the ID part of
// its name changes.
namespace storage {

struct IdChangeName {
    std::string folder;  // up to and including the last '/'
    int oldId = 0;       // the leading number before the tail; 0 when there is none
    std::string tail;    // the last 18 characters: YYYYMMDDhhmmss and the extension
};

// Takes a capture's full path apart; nullopt for a file name shorter than 18 characters.
std::optional<IdChangeName> SplitForIdChange(const std::string& fullPath);

// folder, the new ID in eight digits, tail: ".../2024/0000123420240615103045.jpg" to 5678 gives
// ".../2024/0000567820240615103045.jpg".
std::string NewIdPath(const IdChangeName& name, int newId);

}  // namespace storage
