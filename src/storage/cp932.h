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

// Length of the well-formed UTF-8 character starting at pos (1 to 4), or 0 when the bytes there are not
// one (a stray continuation byte, an over-long form, a surrogate, beyond U+10FFFF, cut off at the end).
std::size_t Utf8CharLength(std::string_view text, std::size_t pos);

// True when the whole text is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

// The text with each byte that is not part of a well-formed UTF-8 character replaced by '?' (as the
// conversion to CP932 always made such bytes).
std::string WellFormedUtf8(std::string_view text);

// True when the UTF-8 text comes back unchanged from CP932: every character has a CP932 form that
// reads back as the same character.
bool FitsCp932(std::string_view utf8);

// True for a byte that starts a double-byte CP932 character.
bool IsCp932LeadByte(unsigned char byte);

}  // namespace storage
