#pragma once

#include <string>
#include <string_view>

namespace capture {

// The ID history offered by the ID keypad: up to ten eight-digit IDs, comma-separated, newest first.
// Returns the history with `id` (eight digits) moved or added to the front, cut to ten IDs (89 characters).
// ID 0 ("00000000") is never remembered.
std::string RememberId(std::string_view history, std::string_view id);

// "%08d" of an ID.
std::string EightDigitId(int id);

}  // namespace capture
