#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

namespace playback {

// The player's decoder: sequential reads for playing, exact frames for the slider and the keys.
// OpenCV's frame seek lands 16 or more frames before the target and decodes forward, which costs
// 150-450 ms on a full-HD recording. Most slider moves are short, so a target a little ahead of the
// decoder is reached by reading forward, and the frames read are kept (bounded in bytes) for moves back.
// A frame handed out is never written into while anyone else holds it: it may be in the frame slot and
// in the cache at once. Only a buffer the cache let go of and nobody else holds is decoded into again.
class PlayerDecoder {
public:
    // A target up to this many frames ahead is reached by reading forward, not by a seek.
    static constexpr int kForwardReach = 30;

    explicit PlayerDecoder(std::size_t cacheBytes = std::size_t{256} << 20);

    bool open(const std::string& path);
    bool isOpened() const;
    void release();

    // CAP_PROP_FRAME_COUNT as the container reports it (may be an estimate); 0 when unknown.
    int frameCount() const { return m_frameCount; }
    // Index of the frame the next sequential read returns.
    int next() const { return m_next; }

    // The next frame in file order; false at the end of the file or on a decoding failure.
    bool readNext(cv::Mat& frame);

    // Frame `index` exactly. `superseded` is asked between skipped frames: when it returns true the
    // target is no longer wanted and false is returned with *abandoned set.
    bool frameAt(int index, cv::Mat& frame, const std::function<bool()>& superseded = {},
                 bool* abandoned = nullptr);

    struct Stats {
        std::int64_t sequentialReads = 0, cacheHits = 0, forwardSkips = 0, seeks = 0, skippedFrames = 0;
    };
    Stats stats() const { return m_stats; }

private:
    void remember(int index, const cv::Mat& frame);
    bool cached(int index, cv::Mat& frame);
    void recycle(cv::Mat frame);

    cv::VideoCapture m_capture;
    std::string m_path;
    int m_frameCount = 0;
    int m_next = 0;
    std::size_t m_cacheLimit;
    std::size_t m_cacheBytes = 0;
    std::list<std::pair<int, cv::Mat>> m_lru;  // most recent first
    std::unordered_map<int, std::list<std::pair<int, cv::Mat>>::iterator> m_byIndex;
    // Buffers of frames the cache dropped that nobody else held: the next reads decode into them. A
    // full-HD frame is 6 MB, and memory the process has not touched yet costs a page fault every 4 KB,
    // which made a fresh buffer for every frame cost about as much as decoding it.
    std::vector<cv::Mat> m_spare;
    Stats m_stats;
};

// True when `frame` is the only handle on its pixels, so writing into them cannot change a picture that
// someone else (the frame slot, the window, the cache) holds. Safe against other threads dropping their
// handles at the same time: a count of one can only grow through this handle.
bool FrameUnshared(const cv::Mat& frame);

}  // namespace playback
