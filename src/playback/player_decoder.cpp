#include "playback/player_decoder.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace playback {

namespace {

// More spare buffers than this are never needed: every read takes one and every drop gives one back.
constexpr std::size_t kMaxSpareBuffers = 4;

// New frame buffers (the cache filling up: 256 MB of full-HD frames) get their pages in one call instead
// of a page fault every 4 KB, 1,500 of them per frame; on a virtual machine every fault is an exit to the
// host, and filling the cache took about 20 ms per frame, ten of them in faults. Memory comes from and
// goes back to OpenCV's own allocator.
class PrefaultingAllocator final : public cv::MatAllocator {
public:
    cv::UMatData* allocate(int dims, const int* sizes, int type, void* data, size_t* step,
                           cv::AccessFlag flags, cv::UMatUsageFlags usage) const override {
        cv::UMatData* u = cv::Mat::getStdAllocator()->allocate(dims, sizes, type, data, step, flags, usage);
        if (u != nullptr && data == nullptr) Prefault(u->data, u->size);
        return u;
    }
    bool allocate(cv::UMatData* u, cv::AccessFlag flags, cv::UMatUsageFlags usage) const override {
        return cv::Mat::getStdAllocator()->allocate(u, flags, usage);
    }
    // Buffers carry OpenCV's allocator as their owner, so they are released through it; this is for form.
    void deallocate(cv::UMatData* u) const override { cv::Mat::getStdAllocator()->deallocate(u); }

private:
    static void Prefault(unsigned char* data, std::size_t size) {
#ifdef MADV_POPULATE_WRITE
        // Whole pages inside the buffer only; a kernel without this advice (before 5.14) faults as usual.
        static const std::uintptr_t kPage = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
        const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kPage - 1);
        if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
        (void)data;
        (void)size;
#endif
    }
};

cv::MatAllocator* FrameAllocator() {
    static PrefaultingAllocator allocator;
    return &allocator;
}

}  // namespace

bool FrameUnshared(const cv::Mat& frame) {
    // The count is changed with OpenCV's atomic add (acquire-release); the acquire load here sees the
    // last drop by another thread, and everything that thread did with the pixels before it.
    return frame.u != nullptr && __atomic_load_n(&frame.u->refcount, __ATOMIC_ACQUIRE) == 1;
}

PlayerDecoder::PlayerDecoder(std::size_t cacheBytes) : m_cacheLimit(cacheBytes) {}

bool PlayerDecoder::open(const std::string& path) {
    release();
    m_path = path;
    if (!m_capture.open(path, cv::CAP_ANY)) return false;
    const double count = m_capture.get(cv::CAP_PROP_FRAME_COUNT);
    m_frameCount = count > 0 ? static_cast<int>(count) : 0;
    m_next = 0;
    return true;
}

bool PlayerDecoder::isOpened() const {
    return m_capture.isOpened();
}

void PlayerDecoder::release() {
    m_capture.release();
    m_frameCount = 0;
    m_next = 0;
    m_lru.clear();
    m_byIndex.clear();
    m_cacheBytes = 0;
    m_spare.clear();
}

bool PlayerDecoder::readNext(cv::Mat& frame) {
    // Never the buffer of a frame still on screen or in the cache: a spare nobody holds, or a new one.
    // The read decodes into a spare of the right size in place.
    cv::Mat fresh;
    if (!m_spare.empty()) {
        fresh = std::move(m_spare.back());
        m_spare.pop_back();
    } else {
        fresh.allocator = FrameAllocator();
    }
    if (!m_capture.isOpened() || !m_capture.read(fresh) || fresh.empty()) return false;
    ++m_stats.sequentialReads;
    remember(m_next, fresh);
    ++m_next;
    frame = fresh;
    return true;
}

bool PlayerDecoder::frameAt(int index, cv::Mat& frame, const std::function<bool()>& superseded,
                            bool* abandoned) {
    if (abandoned) *abandoned = false;
    if (index < 0 || !m_capture.isOpened()) return false;
    if (cached(index, frame)) {
        ++m_stats.cacheHits;
        return true;
    }
    if (index >= m_next && index - m_next <= kForwardReach) {
        ++m_stats.forwardSkips;
        while (m_next < index) {
            if (superseded && superseded()) {
                if (abandoned) *abandoned = true;
                return false;
            }
            // The frames passed on the way are kept too: a drag that turns back finds them in the cache.
            cv::Mat passed;
            if (!readNext(passed)) return false;
            ++m_stats.skippedFrames;
        }
        return readNext(frame);
    }
    ++m_stats.seeks;
    if (m_capture.set(cv::CAP_PROP_POS_FRAMES, index)) {
        m_next = index;
        if (readNext(frame)) return true;
    }
    // A recording cut short has lost its index and cannot seek: read it again from the start.
    const int count = m_frameCount;
    if (!m_capture.open(m_path, cv::CAP_ANY)) return false;
    m_frameCount = count;
    m_next = 0;
    while (m_next < index) {
        if (superseded && superseded()) {
            if (abandoned) *abandoned = true;
            return false;
        }
        if (!m_capture.grab()) return false;
        ++m_next;
        ++m_stats.skippedFrames;
    }
    return readNext(frame);
}

bool PlayerDecoder::cached(int index, cv::Mat& frame) {
    const auto it = m_byIndex.find(index);
    if (it == m_byIndex.end()) return false;
    m_lru.splice(m_lru.begin(), m_lru, it->second);
    frame = it->second->second;
    return true;
}

void PlayerDecoder::remember(int index, const cv::Mat& frame) {
    const std::size_t bytes = frame.total() * frame.elemSize();
    if (bytes > m_cacheLimit) return;
    if (const auto it = m_byIndex.find(index); it != m_byIndex.end()) {
        m_cacheBytes -= it->second->second.total() * it->second->second.elemSize();
        m_lru.erase(it->second);
        m_byIndex.erase(it);
    }
    m_lru.emplace_front(index, frame);
    m_byIndex[index] = m_lru.begin();
    m_cacheBytes += bytes;
    while (m_cacheBytes > m_cacheLimit && !m_lru.empty()) {
        auto& oldest = m_lru.back();
        m_cacheBytes -= oldest.second.total() * oldest.second.elemSize();
        m_byIndex.erase(oldest.first);
        recycle(std::move(oldest.second));
        m_lru.pop_back();
    }
}

void PlayerDecoder::recycle(cv::Mat frame) {
    if (m_spare.size() < kMaxSpareBuffers && FrameUnshared(frame)) m_spare.push_back(std::move(frame));
}

}  // namespace playback
