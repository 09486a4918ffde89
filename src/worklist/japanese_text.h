#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace worklist {

// Japanese text of a DICOM answer whose Specific Character Set is one of ISO 2022 IR 6, ISO 2022 IR 87
// (JIS X 0208), ISO 2022 IR 159 (JIS X 0212), ISO 2022 IR 13 and ISO_IR 13 (JIS X 0201): the C library's
// iconv, which DCMTK converts with here, has no converter by those names, so the code extensions are
// followed here and the characters converted through EUC-JP, which holds all of them.

// Whether the Specific Character Set (its values joined by '\') is one of those Japanese sets.
bool IsJapaneseCharacterSet(std::string_view specificCharacterSet);

// The value as UTF-8, or nothing when its bytes do not follow the code extensions or name no character.
std::optional<std::string> DecodeJapanese(std::string_view value, std::string_view specificCharacterSet);

}  // namespace worklist
