/*
 * Holds decoded pictures in one recency list, with a map from path to list iterators as its index.
 * Find and Store first throw out the path's entries that carry another stamp, then Find moves its
 * hit to the front and Store adds there, while eviction takes from the back. The list, the index
 * and the byte total must change together; the private erase does that for single entries and
 * Clear for the whole cache.
 */
#include "library/picture_cache.h"

#include <sys/stat.h>

namespace library {

std::optional<FileStamp> StampOf(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file gets the stamp of its target.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    FileStamp s;
    s.device = static_cast<std::uint64_t>(st.st_dev);
    s.inode = static_cast<std::uint64_t>(st.st_ino);
    s.size = static_cast<std::int64_t>(st.st_size);
    // The cast comes before the multiplication so that the nanoseconds are counted in 64 bits: 2 s
    // and 5 ns give 2000000005.
    s.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.changedNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return s;
}

// Leaves the index first, because the path lookup and the byte count still read the node that the
// last line frees. A path whose vector runs empty loses its slot.
void PictureCache::erase(Iterator it) {
    auto found = m_byPath.find(it->path);
    if (found != m_byPath.end()) {
        std::erase(found->second, it);
        if (found->second.empty()) m_byPath.erase(found);
    }
    m_bytes -= it->bytes;
    m_lru.erase(it);
}

template <class Pred>
void PictureCache::eraseIf(const std::string& path, Pred drop) {
    auto found = m_byPath.find(path);
    if (found == m_byPath.end()) return;
    // Matches are collected before anything is erased, since erase removes elements from the very
    // vector this loop walks.
    std::vector<Iterator> doomed;
    for (Iterator it : found->second)
        if (drop(*it)) doomed.push_back(it);
    for (Iterator it : doomed) erase(it);  // may erase the path's slot in m_byPath
}

std::optional<CachedPicture> PictureCache::Find(const std::string& path, const FileStamp& stamp,
                                                int maxReduction) {
    eraseIf(path, [&](const Entry& e) { return !(e.stamp == stamp); });
    auto found = m_byPath.find(path);
    if (found == m_byPath.end()) return std::nullopt;
    // The coarsest entry within the bound wins: with 1, 2 and 8 stored and maxReduction 4, the
    // entry at 2 is taken.
    std::optional<Iterator> best;
    for (Iterator it : found->second)
        if (it->reduction <= maxReduction && (!best || it->reduction > (*best)->reduction)) best = it;
    if (!best) return std::nullopt;
    m_lru.splice(m_lru.begin(), m_lru, *best);  // iterators stay valid
    return CachedPicture{(*best)->picture, (*best)->reduction};
}

bool PictureCache::Store(const std::string& path, const FileStamp& before, const FileStamp& after,
                         std::chrono::system_clock::time_point decodeStarted, int reduction,
                         const Decoded& picture) {
    if (picture.pixels.empty() || !(before == after)) return false;
    const auto started =
        std::chrono::duration_cast<std::chrono::nanoseconds>(decodeStarted.time_since_epoch()).count();
    const auto settle = std::chrono::duration_cast<std::chrono::nanoseconds>(kSettle).count();
    // With kSettle at 10 ms, a change 4 ms before the start is refused, while one exactly 10 ms
    // before passes.
    if (after.changedNs > started - settle) return false;
    const std::size_t bytes = picture.pixels.total() * picture.pixels.elemSize();
    // Refused before any entry is dropped; otherwise the eviction below would empty the cache,
    // this picture included.
    if (bytes > m_limit) return false;
    // Older versions of the file are of no use any more; an equal entry is replaced.
    eraseIf(path, [&](const Entry& e) { return !(e.stamp == after) || e.reduction == reduction; });
    Entry e;
    e.path = path;
    e.stamp = after;
    e.reduction = reduction;
    e.picture = Decoded{picture.pixels, picture.size};
    e.bytes = bytes;
    m_lru.push_front(std::move(e));
    m_byPath[path].push_back(m_lru.begin());
    // The new entry is in front and fits the limit by itself, so eviction from the back stops
    // before reaching it.
    m_bytes += bytes;
    while (m_bytes > m_limit && !m_lru.empty()) erase(std::prev(m_lru.end()));
    return true;
}

void PictureCache::SetByteLimit(std::size_t byteLimit) {
    m_limit = byteLimit;
    while (m_bytes > m_limit && !m_lru.empty()) erase(std::prev(m_lru.end()));
}

void PictureCache::Clear() {
    m_lru.clear();
    m_byPath.clear();
    m_bytes = 0;
}

}  // namespace library
