#pragma once

#include <optional>
#include <string_view>

namespace storage {

// The decimal number a text starts with, read as the C library's "%d" reads it: leading blanks skipped,
// an optional sign, then digits. nullopt when no digit follows or the number does not fit an int.
std::optional<int> LeadingNumber(std::string_view text);

}  // namespace storage
