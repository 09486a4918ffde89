#pragma once

#include <string>
#include <string_view>

// The root the program's UIDs are made under. Without a root of the clinic's own, UIDs are UUIDs written as
// decimal numbers under 2.25, which needs no registration; a clinic that owns a root may set it instead.
namespace dicom {

inline constexpr std::string_view kUuidUidRoot = "2.25";

// The longest a UID may be.
inline constexpr std::size_t kMaxUidLength = 64;

// Every UID the program makes is "<root>.<a 128-bit number in decimal>", and such a number has up to 39
// digits.
inline constexpr std::size_t kUidSuffixMaxLength = 39;

// Why `root` cannot be a UID root, as a sentence for the settings; empty when it can. A root is components
// of digits separated by single dots, no component with a leading zero (a lone "0" is one), and short enough
// that the longest UID made under it still fits in 64 characters.
std::string UidRootProblem(std::string_view root);

// The root to use for the clinic's setting: the setting when it is set, 2.25 when it is empty.
std::string EffectiveUidRoot(std::string_view setting);

}  // namespace dicom
