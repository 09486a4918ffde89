#include "playback/player_decoder.h"

#include "media/av_library.h"
#include "playback/frame_buffer_store.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace playback {

namespace {

// New frame buffers (the cache filling up: 256 MB of full-HD frames) get their pages in one call instead
// of a page fault every 4 KB, 1,500 of them per frame; on a virtual machine every fault is an exit to the
// host. Memory comes from and goes back to OpenCV's own allocator.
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

// After a failed jump the decoder's position is unknown: the next target is reached by a jump again.
constexpr int kPositionUnknown = -1000000;

}  // namespace

bool FrameUnshared(const cv::Mat& frame) {
    // The count is changed with OpenCV's atomic add (acquire-release); the acquire load here sees the
    // last drop by another thread, and everything that thread did with the pixels before it.
    return frame.u != nullptr && __atomic_load_n(&frame.u->refcount, __ATOMIC_ACQUIRE) == 1;
}

PlayerDecoder::PlayerDecoder(std::size_t cacheBytes) : m_cacheBytes(cacheBytes) {}

PlayerDecoder::~PlayerDecoder() {
    release();
    av::av_frame_free(&m_picture);
}

bool PlayerDecoder::open(const std::string& path) {
    release();
    if (m_picture == nullptr) m_picture = av::av_frame_alloc();
    if (m_picture == nullptr || !m_reader.open(path)) {
        m_reader.close();
        return false;
    }
    m_opened = true;
    m_frameCount = m_reader.frameCount();
    m_next = 0;
    return true;
}

void PlayerDecoder::release() {
    m_reader.close();
    if (m_picture) av::av_frame_unref(m_picture);
    av::sws_freeContext(m_convert);
    m_convert = nullptr;
    m_opened = false;
    m_frameCount = 0;
    m_next = 0;
    m_lru.clear();
    m_byIndex.clear();
    if (!m_buffers.empty()) {
        // At most what a decoder with the default cache keeps of frames this size.
        const std::size_t frameBytes = m_buffers.front().total() * m_buffers.front().elemSize();
        FrameBufferStore::Instance().keep(m_buffers, kDefaultCacheBytes / frameBytes + kSpareBuffers);
    }
    m_cacheFrames = 0;
}

cv::Mat PlayerDecoder::freeBuffer(int rows, int cols) {
    for (cv::Mat& buffer : m_buffers) {
        if (!FrameUnshared(buffer)) continue;
        if (buffer.rows != rows || buffer.cols != cols) {
            buffer.release();
            buffer.allocator = FrameAllocator();
            buffer.create(rows, cols, CV_8UC3);
        }
        return buffer;
    }
    const bool kept = m_buffers.size() < m_cacheFrames + kSpareBuffers;
    // A buffer an earlier decoder left behind, if there is one: its memory is in use already.
    cv::Mat fresh = kept ? FrameBufferStore::Instance().take(rows, cols) : cv::Mat();
    if (!fresh.empty()) {
        ++m_stats.buffersReused;
    } else {
        fresh.allocator = FrameAllocator();
        fresh.create(rows, cols, CV_8UC3);
        if (kept) ++m_stats.buffersMade;
    }
    if (kept)
        m_buffers.push_back(fresh);
    else
        ++m_stats.unkeptBuffers;
    return fresh;
}

bool PlayerDecoder::decodeNext(cv::Mat& frame) {
    if (!m_opened || !m_reader.read(m_picture)) return false;
    const int width = m_picture->width, height = m_picture->height;
    if (width <= 0 || height <= 0) return false;
    if (m_buffers.empty()) {
        // The cache's size in frames follows from the first frame's.
        const std::size_t frameBytes = static_cast<std::size_t>(width) * height * 3;
        m_cacheFrames = m_cacheBytes / frameBytes;
    }
    m_convert =
        av::sws_getCachedContext(m_convert, width, height, static_cast<AVPixelFormat>(m_picture->format),
                                 width, height, AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (m_convert == nullptr) return false;
    cv::Mat out = freeBuffer(height, width);
    std::uint8_t* planes[4] = {out.data, nullptr, nullptr, nullptr};
    int strides[4] = {static_cast<int>(out.step[0]), 0, 0, 0};
    if (av::sws_scale(m_convert, m_picture->data, m_picture->linesize, 0, height, planes, strides) != height)
        return false;
    frame = std::move(out);
    return true;
}

bool PlayerDecoder::readNext(cv::Mat& frame) {
    cv::Mat fresh;
    if (!decodeNext(fresh)) return false;
    ++m_stats.sequentialReads;
    remember(m_next, fresh);
    ++m_next;
    frame = std::move(fresh);
    return true;
}

bool PlayerDecoder::frameAt(int index, cv::Mat& frame, const std::function<bool()>& superseded,
                            bool* abandoned) {
    if (abandoned) *abandoned = false;
    if (index < 0 || !m_opened) return false;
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
            // The frames passed on the way are kept too: a drag that turns back finds them in the cache
            // instead of jumping to a key frame and decoding on from there.
            cv::Mat passed;
            if (!readNext(passed)) return false;
            ++m_stats.skippedFrames;
        }
        return readNext(frame);
    }
    // The reader jumps to the key frame before the target and decodes on to it; a recording cut short
    // (no index, no timestamps to trust) is read again from its start.
    ++m_stats.seeks;
    if (!m_reader.seekToFrame(index)) {
        m_next = kPositionUnknown;
        return false;
    }
    m_next = index;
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
    if (m_cacheFrames == 0) return;
    if (const auto it = m_byIndex.find(index); it != m_byIndex.end()) {
        m_lru.erase(it->second);
        m_byIndex.erase(it);
    }
    m_lru.emplace_front(index, frame);
    m_byIndex[index] = m_lru.begin();
    while (m_lru.size() > m_cacheFrames) {
        m_byIndex.erase(m_lru.back().first);
        m_lru.pop_back();
    }
    m_stats.peakCachedFrames = std::max<std::int64_t>(m_stats.peakCachedFrames, m_lru.size());
}

}  // namespace playback
