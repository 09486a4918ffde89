#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include <opencv2/core.hpp>

#include "media/av_clip_reader.h"

extern "C" {
struct AVFrame;
struct SwsContext;
}

namespace playback {

// The player's decoder: sequential reads for playing, exact frames for the slider and the keys.
//
// Frames are decoded with libavcodec and converted to BGR with libswscale (bicubic, as OpenCV's own
// reader converts, so the pictures are the same to the byte) straight into buffers the decoder keeps and
// reuses: no copy of a decoded frame and, once its buffers exist, no new memory while playing.
//
// Memory: the decoder holds at most cacheFrames() + kSpareBuffers frame buffers, where cacheFrames() is
// cacheBytes over the size of one BGR frame (256 MB: 43 full-HD frames, 342 MB with the spares). The
// cache keeps the frames read last, most recent first, for moves back; the spares are for frames held
// outside the cache (the frame slot, the window painting, the frames read ahead, the one being decoded).
// Only when all of them are held elsewhere is a frame decoded into a buffer of its own, which is not kept.
// When the decoder is released its buffers go to the FrameBufferStore for the next decoder (the next clip
// played), which keeps at most as many as one decoder with the default cache holds.
//
// A frame handed out is never written into while anyone else holds it: it may be in the frame slot and
// in the cache at once. Only a buffer nobody but the decoder holds is decoded into again.
class PlayerDecoder {
public:
    // A target up to this many frames ahead is reached by reading forward, not by a jump: a jump decodes
    // from a key frame before the target (the one right before it in stretches already read, else up to
    // about a second and a half before it) without keeping what it passes.
    static constexpr int kForwardReach = 30;
    // Frame buffers beyond the cache's own.
    static constexpr std::size_t kSpareBuffers = 12;
    static constexpr std::size_t kDefaultCacheBytes = std::size_t{256} << 20;

    explicit PlayerDecoder(std::size_t cacheBytes = kDefaultCacheBytes);
    ~PlayerDecoder();
    PlayerDecoder(const PlayerDecoder&) = delete;
    PlayerDecoder& operator=(const PlayerDecoder&) = delete;

    bool open(const std::string& path);
    bool isOpened() const { return m_opened; }
    void release();

    // Frames as the container counts them (or its duration times its rate); 0 when it tells neither.
    int frameCount() const { return m_frameCount; }
    // Index of the frame the next sequential read returns.
    int next() const { return m_next; }

    // The next frame in file order; false at the end of the file or on a decoding failure.
    bool readNext(cv::Mat& frame);

    // Frame `index` exactly. `superseded` is asked between skipped frames: when it returns true the
    // target is no longer wanted and false is returned with *abandoned set.
    bool frameAt(int index, cv::Mat& frame, const std::function<bool()>& superseded = {},
                 bool* abandoned = nullptr);

    // Frames the cache keeps, known once the first frame is decoded (0 before).
    std::size_t cacheFrames() const { return m_cacheFrames; }

    struct Stats {
        std::int64_t sequentialReads = 0, cacheHits = 0, forwardSkips = 0, seeks = 0, skippedFrames = 0;
        std::int64_t buffersMade = 0;     // frame buffers the decoder keeps, made so far (never dropped)
        std::int64_t buffersReused = 0;   // frame buffers it keeps that an earlier decoder left behind
        std::int64_t unkeptBuffers = 0;   // frames decoded into a buffer of their own: all kept ones held
        std::int64_t peakCachedFrames = 0;
    };
    Stats stats() const { return m_stats; }

private:
    bool decodeNext(cv::Mat& frame);
    cv::Mat freeBuffer(int rows, int cols);
    void remember(int index, const cv::Mat& frame);
    bool cached(int index, cv::Mat& frame);

    media::AvClipReader m_reader;
    AVFrame* m_picture = nullptr;  // the decoder's picture, reused
    SwsContext* m_convert = nullptr;
    bool m_opened = false;
    int m_frameCount = 0;
    int m_next = 0;
    std::size_t m_cacheBytes;
    std::size_t m_cacheFrames = 0;
    std::list<std::pair<int, cv::Mat>> m_lru;  // most recent first
    std::unordered_map<int, std::list<std::pair<int, cv::Mat>>::iterator> m_byIndex;
    // Every buffer the decoder keeps. A full-HD frame is 6 MB, and memory the process has not touched yet
    // costs a page fault every 4 KB, which made a fresh buffer for every frame cost about as much as
    // decoding it.
    std::vector<cv::Mat> m_buffers;
    Stats m_stats;
};

// True when `frame` is the only handle on its pixels, so writing into them cannot change a picture that
// someone else (the frame slot, the window, the cache) holds. Safe against other threads dropping their
// handles at the same time: a count of one can only grow through this handle.
bool FrameUnshared(const cv::Mat& frame);

}  // namespace playback
