/*
 * Splits text into lines and passes each to a handler, from memory or from a file read in blocks.
 * Feed emits a line directly when it lies whole in one piece and otherwise gathers it in
 * m_pending; Finish must follow the last piece to hand on an unended line. Once the handler
 * returns false, no further line reaches it.
 */
#include "storage/line_reader.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <memory>

namespace storage {

LineReader::LineReader(std::size_t maxLength, LineHandler onLine)
    : m_maxLength(maxLength), m_onLine(std::move(onLine)) {}

void LineReader::Emit(std::string_view line, bool overlong) {
    // The CR goes before the length is checked, so a line of exactly m_maxLength bytes plus CR LF
    // is not overlong.
    if (!overlong && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > m_maxLength) {
        line = line.substr(0, m_maxLength);
        overlong = true;
    }
    if (!m_onLine(line, overlong)) m_stopped = true;
}

bool LineReader::Feed(std::string_view piece) {
    // Up to two bytes beyond the limit are held: a CR before the LF does not make a line overlong.
    const std::size_t hold = m_maxLength + 2;
    while (!piece.empty() && !m_stopped) {
        const std::size_t nl = piece.find('\n');
        const std::string_view segment = nl == std::string_view::npos ? piece : piece.substr(0, nl);
        piece = nl == std::string_view::npos ? std::string_view() : piece.substr(nl + 1);
        const bool ended = nl != std::string_view::npos;
        // The start of this line was already emitted; its rest is dropped up to and including the
        // LF.
        if (m_skipping) {
            if (ended) m_skipping = false;
            continue;
        }
        if (ended && m_pending.empty()) {
            Emit(segment, false);  // the common case: the whole line lies in this piece
            continue;
        }
        // Appends only up to hold bytes. With a limit of 10, hold is 12: 11 bytes may still be a
        // full line and its CR, but 12 without an LF exceed the limit even if the last is a CR.
        m_pending.append(segment.substr(0, hold - std::min(hold, m_pending.size())));
        if (ended) {
            const std::string line = std::move(m_pending);
            m_pending.clear();
            Emit(line, false);
        } else if (m_pending.size() >= hold) {
            // Too long whatever follows: hand on its start now and skip the rest up to its line end.
            Emit(m_pending, true);
            m_pending.clear();
            m_skipping = true;
        }
    }
    return !m_stopped;
}

void LineReader::Finish() {
    // A skipped line was handed on when it grew too long, so it is not emitted again.
    if (!m_stopped && !m_skipping && !m_pending.empty()) Emit(m_pending, false);
    m_pending.clear();
    m_skipping = false;
}

void ForEachLineOfText(std::string_view text, std::size_t maxLength, const LineHandler& onLine) {
    LineReader reader(maxLength, onLine);
    reader.Feed(text);
    reader.Finish();
}

bool ForEachLineOfFile(const std::string& path, std::size_t maxLength, const LineHandler& onLine) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    constexpr std::size_t kBlock = 1 << 16;
    std::unique_ptr<char[]> buffer(new char[kBlock]);
    LineReader reader(maxLength, onLine);
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.get(), kBlock);
        // A signal interrupted the read before any data came; it is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        // A stop asked for by the handler is not a failure, so ok stays true.
        if (!reader.Feed(std::string_view(buffer.get(), static_cast<std::size_t>(n)))) break;
    }
    ::close(fd);
    reader.Finish();
    return ok;
}

}  // namespace storage
