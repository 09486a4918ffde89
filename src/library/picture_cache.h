// Decoded stills kept between redraws of the library cells, so that the redraw after a new still decodes only
// the new file. Plain C++ and OpenCV; used from the UI thread only (the decoding threads never touch it).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "library/decode.h"

namespace library {

// One version of a file on disk. A still rewritten in place changes its size or its times; one replaced by
// another file (a restore, a copy that keeps the old modification time) changes its inode or its change time,
// which no program can set back.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of a regular file; nullopt when it does not exist or is no regular file.
std::optional<FileStamp> StampOf(const std::string& path);

struct CachedPicture {
    Decoded picture;
    int reduction = 1;  // the JPEG reduction it was decoded at (1, 2, 4 or 8)
};

class PictureCache {
public:
    static constexpr std::size_t kDefaultByteLimit = std::size_t{64} << 20;
    // A file changed less than this before its decoding began is not kept: file times advance in clock ticks,
    // so a second write within the same tick could leave the stamp as it was.
    static constexpr std::chrono::milliseconds kSettle{10};

    explicit PictureCache(std::size_t byteLimit = kDefaultByteLimit) : m_limit(byteLimit) {}

    // The picture of path as it is now (stamp), decoded at maxReduction or finer: a larger picture serves a
    // smaller cell. Of several, the smallest that serves. Pictures of an older version of the file are
    // dropped.
    std::optional<CachedPicture> Find(const std::string& path, const FileStamp& stamp, int maxReduction);

    // Keeps a picture decoded at `reduction` when the file stayed the same while it was read (before ==
    // after) and had settled before decodeStarted; evicts the least recently used pictures beyond the byte
    // limit. Returns whether it was kept.
    bool Store(const std::string& path, const FileStamp& before, const FileStamp& after,
               std::chrono::system_clock::time_point decodeStarted, int reduction, const Decoded& picture);

    void Clear();
    void SetByteLimit(std::size_t byteLimit);  // evicts at once down to the new limit
    std::size_t bytes() const { return m_bytes; }
    std::size_t count() const { return m_lru.size(); }
    std::size_t byteLimit() const { return m_limit; }

private:
    struct Entry {
        std::string path;
        FileStamp stamp;
        int reduction = 1;
        Decoded picture;
        std::size_t bytes = 0;
    };
    using Iterator = std::list<Entry>::iterator;
    void erase(Iterator it);
    // Drops the entries of path for which drop(entry) holds.
    template <class Pred>
    void eraseIf(const std::string& path, Pred drop);

    std::size_t m_limit;
    std::size_t m_bytes = 0;
    std::list<Entry> m_lru;  // most recently used first
    std::unordered_map<std::string, std::vector<Iterator>> m_byPath;
};

}  // namespace library
