#pragma once

#include <string>
#include <string_view>

namespace worklist {

// A person name (DICOM PN, already UTF-8) as the screen shows it. Within a group the components
// family^given^middle^prefix^suffix become "prefix family given middle suffix" (empty ones left out); of the
// groups alphabetic=ideographic=phonetic the first that is not empty leads and the others follow in
// brackets, separated by " / ":
//   "Yamada^Taro=山田^太郎=やまだ^たろう"  ->  "Yamada Taro (山田 太郎 / やまだ たろう)"
//   "=山田^太郎=やまだ^たろう"              ->  "山田 太郎 (やまだ たろう)"
//   "Müller^Jürgen"                         ->  "Müller Jürgen"
std::string ReadableName(std::string_view personName);

// The text with every byte sequence that is not UTF-8 and every control character replaced by '?', so a
// value taken from the network is always one printable line.
std::string PrintableUtf8(std::string_view text);

}  // namespace worklist
