#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Conversions for the configuration file, which existing installations keep in code page 932 (Shift-JIS).
// Everything else in the program is UTF-8.
namespace storage {

// Invalid or truncated CP932 sequences become U+FFFD; never throws.
std::string Cp932ToUtf8(std::string_view cp932);

// Characters that CP932 cannot represent (and invalid UTF-8 bytes) become '?'.
std::string Utf8ToCp932(std::string_view utf8);

// The longest prefix of at most maxBytes bytes that does not split a double-byte character.
std::string TruncateCp932(std::string_view cp932, std::size_t maxBytes);

// True for a byte that starts a double-byte CP932 character.
bool IsCp932LeadByte(unsigned char byte);

}  // namespace storage
