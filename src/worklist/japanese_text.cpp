/*
 * Decodes Japanese DICOM text by rewriting it as EUC-JP and letting iconv turn that into UTF-8.
 * IsJapaneseCharacterSet decides whether a character set belongs here; DecodeJapanese then walks
 * the bytes, remembers which set was last designated to G0 and writes each character in its EUC-JP
 * form. Bytes that do not fit make the whole value fail, so no partial text is returned.
 */
#include "worklist/japanese_text.h"

#include <iconv.h>

#include <vector>

namespace worklist {
namespace {

// Splits at '\' and strips padding spaces. An empty first value is kept as an empty term, so "\ISO
// 2022 IR 87" gives "" and "ISO 2022 IR 87". The terms are views into the caller's text.
std::vector<std::string_view> Terms(std::string_view charset) {
    std::vector<std::string_view> terms;
    while (true) {
        const std::size_t at = charset.find('\\');
        std::string_view term = charset.substr(0, at);
        while (!term.empty() && term.back() == ' ') term.remove_suffix(1);
        while (!term.empty() && term.front() == ' ') term.remove_prefix(1);
        terms.push_back(term);
        if (at == std::string_view::npos) return terms;
        charset.remove_prefix(at + 1);
    }
}

// The set in which bytes below 0x80 are read, until an escape sequence changes it or a control
// character returns it to ASCII.
enum class G0 { kAscii, kJisX0208, kJisX0212, kKatakana };

std::optional<std::string> EucJpToUtf8(const std::string& euc) {
    iconv_t converter = ::iconv_open("UTF-8", "EUC-JP");
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // A two-byte EUC-JP character grows to at most three bytes in UTF-8, so twice the input leaves
    // enough room for a single iconv call.
    std::string out(euc.size() * 2 + 8, '\0');
    char* in = const_cast<char*>(euc.data());
    std::size_t inLeft = euc.size();
    char* outAt = out.data();
    std::size_t outLeft = out.size();
    const std::size_t result = ::iconv(converter, &in, &inLeft, &outAt, &outLeft);
    ::iconv_close(converter);
    if (result == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace

bool IsJapaneseCharacterSet(std::string_view specificCharacterSet) {
    bool japanese = false;
    for (const std::string_view term : Terms(specificCharacterSet)) {
        if (term == "ISO 2022 IR 87" || term == "ISO 2022 IR 159" || term == "ISO 2022 IR 13" ||
            term == "ISO_IR 13") {
            japanese = true;
        } else if (!term.empty() && term != "ISO 2022 IR 6") {
            return false;  // mixed with a set of another language: left to DCMTK
        }
    }
    // Empty terms and "ISO 2022 IR 6" alone do not make a set Japanese; such a data set goes to
    // DCMTK's converter.
    return japanese;
}

std::optional<std::string> DecodeJapanese(std::string_view value, std::string_view specificCharacterSet) {
    // Each value and each group of a name starts in ASCII (JIS X 0201's roman half reads alike); escape
    // sequences switch G0; bytes 0xA1..0xDF are JIS X 0201 katakana (ISO_IR 13, or IR 13 in G1).
    (void)specificCharacterSet;
    G0 g0 = G0::kAscii;
    std::string euc;
    for (std::size_t at = 0; at < value.size();) {
        const unsigned char c = static_cast<unsigned char>(value[at]);
        if (c == 0x1b) {
            // An escape as the last byte leaves `rest` empty; it then matches no sequence and the
            // value is refused.
            const std::string_view rest = value.substr(at + 1);
            if (rest.substr(0, 2) == "(B" || rest.substr(0, 2) == "(J") {
                g0 = G0::kAscii;
                at += 3;
            } else if (rest.substr(0, 2) == "$B" || rest.substr(0, 2) == "$@") {
                g0 = G0::kJisX0208;
                at += 3;
            } else if (rest.substr(0, 3) == "$(D") {
                g0 = G0::kJisX0212;
                at += 4;
            } else if (rest.substr(0, 2) == "(I") {
                g0 = G0::kKatakana;
                at += 3;
            } else if (rest.substr(0, 2) == ")I") {
                at += 3;  // katakana in G1: bytes from 0xA1 are katakana whatever was designated before
            } else {
                return std::nullopt;
            }
            continue;
        }
        // Tested before G0 is looked at, so these bytes are katakana under any designation. EUC-JP
        // writes them as 0x8E and the same byte.
        if (c >= 0xa1 && c <= 0xdf) {
            euc += '\x8e';
            euc += static_cast<char>(c);
            ++at;
            continue;
        }
        if (c >= 0x80) return std::nullopt;
        if (c < 0x20 || g0 == G0::kAscii) {
            // Controls and delimiters end a run of another set, as DICOM writes it.
            if (c == '^' || c == '=' || c == '\\' || c < 0x20) g0 = G0::kAscii;
            euc += static_cast<char>(c);
            ++at;
            continue;
        }
        if (g0 == G0::kKatakana) {
            euc += '\x8e';
            // Seven-bit katakana differs only in the high bit: 0x31 becomes 0xB1, the same
            // character as in the branch above.
            euc += static_cast<char>(c | 0x80);
            ++at;
            continue;
        }
        // From here a character takes two bytes; a lone first half at the end refuses the value.
        if (at + 1 >= value.size()) return std::nullopt;
        if (g0 == G0::kJisX0212) euc += '\x8f';
        // The high bit turns a JIS pair into EUC-JP: 0x3B 0x33 becomes 0xBB 0xB3, the character 山.
        // JIS X 0212 pairs need the 0x8F prefix to be told apart from JIS X 0208.
        euc += static_cast<char>(c | 0x80);
        euc += static_cast<char>(static_cast<unsigned char>(value[at + 1]) | 0x80);
        at += 2;
    }
    return EucJpToUtf8(euc);
}

}  // namespace worklist
