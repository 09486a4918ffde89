/*
 * Parses a leading int by hand up to the end of its digits, ignoring what follows: " 42abc" gives
 * 42.
 */
#include "storage/leading_number.h"

#include <charconv>

namespace storage {

std::optional<int> LeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::size_t digitsEnd = i;
    while (digitsEnd < text.size() && text[digitsEnd] >= '0' && text[digitsEnd] <= '9') ++digitsEnd;
    if (digitsEnd == i) return std::nullopt;
    long long value = 0;
    // Fails when the digits overflow even a long long.
    const auto [end, error] = std::from_chars(text.data() + i, text.data() + digitsEnd, value);
    if (error != std::errc() || end != text.data() + digitsEnd) return std::nullopt;
    if (negative) value = -value;
    // Checked after the sign is applied, so "-2147483648" is accepted and "2147483648" is not.
    if (value < -2147483648LL || value > 2147483647LL) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace storage
