#include "storage/cp932.h"

#include <iconv.h>
#include <cerrno>

namespace storage {
namespace {

// One conversion descriptor per thread and direction: an iconv_t carries shift state and must not be
// shared between threads, and opening one per call would cost more than the conversion of a line.
class Converter {
public:
    Converter(const char* to, const char* from, bool fromUtf8)
        : m_fromUtf8(fromUtf8), m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (m_cd != reinterpret_cast<iconv_t>(-1)) iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts the whole input; each byte iconv rejects is replaced and skipped, so the result is always
    // complete and never longer than a bounded multiple of the input.
    std::string convert(std::string_view in, std::string_view replacement) {
        std::string out;
        if (!valid()) {
            for (unsigned char c : in)
                out += c < 0x80 ? std::string(1, static_cast<char>(c)) : std::string(replacement);
            return out;
        }
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        out.resize(in.size() * 4 + 16);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        size_t used = 0;
        while (srcLeft > 0) {
            if (out.size() - used < replacement.size() + 8) out.resize(out.size() * 2);
            char* dst = out.data() + used;
            size_t dstLeft = out.size() - used;
            const size_t rc = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
            used = out.size() - dstLeft;
            if (rc != static_cast<size_t>(-1)) break;
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            // EILSEQ (invalid or unmappable) or EINVAL (truncated at the end): replace one byte and go on.
            out.replace(used, replacement.size(), replacement);
            used += replacement.size();
            // Skip the whole UTF-8 sequence of an unmappable character so it becomes one '?', not several.
            std::size_t skip = 1;
            if (m_fromUtf8) {
                const unsigned char lead = static_cast<unsigned char>(*src);
                const std::size_t want = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
                while (skip < want && skip < srcLeft &&
                       (static_cast<unsigned char>(src[skip]) & 0xC0) == 0x80)
                    ++skip;
            }
            src += skip;
            srcLeft -= skip;
        }
        // Flush any pending shift state (none for CP932, but harmless).
        char* dst = out.data() + used;
        size_t dstLeft = out.size() - used;
        iconv(m_cd, nullptr, nullptr, &dst, &dstLeft);
        used = out.size() - dstLeft;
        out.resize(used);
        return out;
    }

private:
    bool m_fromUtf8;
    iconv_t m_cd;
};

}  // namespace

std::size_t Utf8CharLength(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return 0;
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
    const unsigned char lead = at(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // over-long
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // over-long
        if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
    } else {
        return 0;
    }
    if (text.size() - pos < length) return 0;
    if (at(1) < low || at(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if ((at(i) & 0xC0) != 0x80) return 0;
    return length;
}

std::string WellFormedUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = Utf8CharLength(text, pos);
        if (length == 0) {
            out += '?';
            ++pos;
        } else {
            out.append(text.substr(pos, length));
            pos += length;
        }
    }
    return out;
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = Utf8CharLength(text, pos);
        if (length == 0) return false;
        pos += length;
    }
    return true;
}

bool FitsCp932(std::string_view utf8) {
    return Cp932ToUtf8(Utf8ToCp932(utf8)) == utf8;
}

bool IsCp932LeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

std::string Cp932ToUtf8(std::string_view cp932) {
    thread_local Converter converter("UTF-8", "CP932", false);
    return converter.convert(cp932, "\xEF\xBF\xBD");
}

std::string Utf8ToCp932(std::string_view utf8) {
    thread_local Converter converter("CP932", "UTF-8", true);
    return converter.convert(utf8, "?");
}

std::string TruncateCp932(std::string_view cp932, std::size_t maxBytes) {
    std::size_t pos = 0;
    while (pos < cp932.size()) {
        const std::size_t width = IsCp932LeadByte(static_cast<unsigned char>(cp932[pos])) ? 2 : 1;
        if (pos + width > maxBytes) break;
        pos += width;
    }
    if (pos > cp932.size()) pos = cp932.size();  // a lead byte at the very end stands alone
    return std::string(cp932.substr(0, pos));
}

}  // namespace storage
