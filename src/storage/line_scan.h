#pragma once

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The lines of the data file split exactly as LineReader splits them (LF or CR LF ends, a lone CR kept,
// a last line without an end, lines over the limit handed on cut and marked overlong), but with the
// handler inlined and no copy of a line that lies whole in the buffer. For the searches that read a
// listing of a million lines to keep a few of them (internal to storage).
namespace storage {
namespace line_scan {

template <typename OnLine>
inline bool Emit(const char* begin, std::size_t length, std::size_t maxLength, OnLine& onLine) {
    if (length > 0 && begin[length - 1] == '\r') --length;
    if (length > maxLength) return onLine(std::string_view(begin, maxLength), true);
    return onLine(std::string_view(begin, length), false);
}

// Calls onNewline(position) for every '\n' in [begin, end), in order, until it returns false. Data-file
// lines are some 30 bytes long, so the line ends are found 32 bytes at a time rather than by one library
// call per line. Returns false when stopped.
template <typename OnNewline>
inline bool ForEachNewline(const char* begin, const char* end, OnNewline& onNewline) {
    const char* p = begin;
#if defined(__SSE2__)
    const __m128i newline = _mm_set1_epi8('\n');
    for (; end - p >= 32; p += 32) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        auto mask = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, newline))) |
                    static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, newline))) << 16;
        while (mask != 0) {
            if (!onNewline(p + __builtin_ctz(mask))) return false;
            mask &= mask - 1;
        }
    }
#endif
    while (const char* nl =
               static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)))) {
        if (!onNewline(nl)) return false;
        p = nl + 1;
    }
    return true;
}

}  // namespace line_scan

// Every line of a text held in memory; onLine(line, overlong) returns false to stop.
template <typename OnLine>
void ScanLinesOfText(std::string_view text, std::size_t maxLength, OnLine&& onLine) {
    const char* p = text.data();
    const char* const end = p + text.size();
    auto atNewline = [&](const char* nl) {
        const bool more = line_scan::Emit(p, static_cast<std::size_t>(nl - p), maxLength, onLine);
        p = nl + 1;
        return more;
    };
    if (!line_scan::ForEachNewline(p, end, atNewline)) return;
    if (p < end) line_scan::Emit(p, static_cast<std::size_t>(end - p), maxLength, onLine);
}

// Every line of a file, read in blocks into one buffer that only ever carries the start of an unfinished
// line over to the next block. False when the file cannot be opened or a read fails (the lines before
// the failure have been handed on).
template <typename OnLine>
bool ScanLinesOfFile(const std::string& path, std::size_t maxLength, OnLine&& onLine) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    // Two bytes beyond the limit are carried: a CR before the LF does not make a line overlong.
    const std::size_t hold = maxLength + 2;
    std::unique_ptr<char[]> buffer(new char[kBlock + hold]);
    std::size_t carry = 0;
    bool skipping = false;  // inside the tail of an overlong line already handed on
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.get() + carry, kBlock);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        const char* p = buffer.get();
        const char* const end = p + carry + static_cast<std::size_t>(n);
        auto atNewline = [&](const char* nl) {
            bool more = true;
            if (skipping)
                skipping = false;
            else
                more = line_scan::Emit(p, static_cast<std::size_t>(nl - p), maxLength, onLine);
            p = nl + 1;
            return more;
        };
        if (!line_scan::ForEachNewline(p, end, atNewline)) {
            ::close(fd);
            return ok;
        }
        const std::size_t rest = static_cast<std::size_t>(end - p);
        if (skipping) {
            carry = 0;
        } else if (rest >= hold) {
            // Too long whatever follows: hand on its start now and skip the rest up to its line end.
            if (!onLine(std::string_view(p, maxLength), true)) {
                ::close(fd);
                return ok;
            }
            skipping = true;
            carry = 0;
        } else {
            std::memmove(buffer.get(), p, rest);
            carry = rest;
        }
    }
    ::close(fd);
    if (!skipping && carry > 0) line_scan::Emit(buffer.get(), carry, maxLength, onLine);
    return ok;
}

}  // namespace storage
