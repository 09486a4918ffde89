#pragma once

// Zip packages for the print tests, written with libzip, and the hostile kind: the uncompressed sizes a
// package declares rewritten while its data stays as it is.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include <zip.h>

namespace zip_support {

using Parts = std::map<std::string, std::string>;

// Parts named here are stored as they are instead of deflated.
inline bool WriteZip(const std::string& path, const Parts& parts, const std::set<std::string>& stored = {}) {
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (z == nullptr) return false;
    for (const auto& [name, data] : parts) {
        zip_source_t* s = zip_source_buffer(z, data.data(), data.size(), 0);
        const zip_int64_t index = s == nullptr ? -1 : zip_file_add(z, name.c_str(), s, ZIP_FL_ENC_UTF_8);
        const zip_int32_t method = stored.count(name) != 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        if (index < 0 || zip_set_file_compression(z, static_cast<zip_uint64_t>(index), method, 0) < 0) {
            if (index < 0 && s != nullptr) zip_source_free(s);
            zip_discard(z);
            return false;
        }
    }
    return zip_close(z) == 0;
}

inline std::uint32_t Le32(const std::string& b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
inline std::uint16_t Le16(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      static_cast<unsigned char>(b[at + 1]) << 8);
}
inline void PutLe32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

// Rewrites the uncompressed size a zip declares for the parts `declared` names, in the central directory
// and in each part's local header alike, as a hostile template would: the data stays as it is.
inline bool PatchDeclaredSizes(const std::string& path,
                               const std::map<std::string, std::uint32_t>& declared) {
    std::string b;
    {
        std::ifstream in(path, std::ios::binary);
        b.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::size_t end = b.rfind(std::string("PK\x05\x06", 4));
    if (end == std::string::npos || end + 22 > b.size()) return false;
    std::size_t at = Le32(b, end + 16);
    const std::uint16_t entries = Le16(b, end + 10);
    int patched = 0;
    for (std::uint16_t i = 0; i < entries; ++i) {
        if (at + 46 > b.size() || Le32(b, at) != 0x02014b50) return false;
        const std::string name = b.substr(at + 46, Le16(b, at + 28));
        const std::size_t local = Le32(b, at + 42);
        if (auto it = declared.find(name); it != declared.end()) {
            PutLe32(b, at + 24, it->second);
            PutLe32(b, local + 22, it->second);
            ++patched;
        }
        at += 46 + Le16(b, at + 28) + Le16(b, at + 30) + Le16(b, at + 32);
    }
    if (patched != static_cast<int>(declared.size())) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << b;
    return static_cast<bool>(out.flush());
}

// Every part of a template declared at the size a hostile template gave them.
inline std::map<std::string, std::uint32_t> AllDeclared(const Parts& parts, std::uint32_t size) {
    std::map<std::string, std::uint32_t> declared;
    for (const auto& part : parts) declared[part.first] = size;
    return declared;
}

}  // namespace zip_support
