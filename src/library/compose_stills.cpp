/*
 * Builds one JPEG page from up to four stills and writes it into the data folder. ComposeStills
 * reads the stills the layout has a place for, ComposeCanvas sets them out on white, and
 * GeometryOf tells both where the places are. The first still fixes the cell size and pixel type
 * of the whole page, so without it there is no page.
 */
#include "library/compose_stills.h"

#include <vector>

#include <opencv2/imgproc.hpp>

#include "media/jpeg_codec.h"
#include "storage/file_io.h"

namespace library {

// The returned reference is to a function-local static, so callers may keep it.
const PrintLayoutFiles& FilesOf(PrintLayout layout) {
    static const PrintLayoutFiles kAllFour{"4pics.jpg", "4pics.xlsx", "4pics.docm", 322.5, 242.5};
    static const PrintLayoutFiles kLeftTwo{"2pics.jpg", "2pics.xlsx", "2pics.docm", 236.0, 358.0};
    static const PrintLayoutFiles kUpperTwo{"2pics_upper.jpg", "2pics_upper.xlsx", "2pics.docm", 322.5,
                                            242.5};
    switch (layout) {
        case PrintLayout::kLeftTwo:
            return kLeftTwo;
        case PrintLayout::kUpperTwo:
            return kUpperTwo;
        case PrintLayout::kAllFour:
            break;
    }
    return kAllFour;
}

// Places are indexed by pane, and an origin left unset means the layout does not use that pane.
// For 640 x 480 stills the four-picture canvas is 1290 x 970, with pane 3 at (650, 490).
CompositeGeometry GeometryOf(PrintLayout layout, cv::Size still) {
    const int w = still.width;
    const int h = still.height;
    CompositeGeometry g;
    switch (layout) {
        case PrintLayout::kLeftTwo:
            g.canvas = cv::Size(w, 2 * h + 10);
            g.origins[0] = cv::Point(0, 0);
            g.origins[2] = cv::Point(0, h + 10);
            break;
        case PrintLayout::kUpperTwo:
            // The four-picture canvas with the two pictures in its middle band: both print at one scale.
            g.canvas = cv::Size(2 * w + 10, 2 * h + 10);
            // Half a cell down: 480-pixel stills on a 970-pixel canvas start at 240, leaving 250
            // below.
            g.origins[0] = cv::Point(0, h / 2);
            g.origins[1] = cv::Point(w + 10, h / 2);
            break;
        case PrintLayout::kAllFour:
            g.canvas = cv::Size(2 * w + 10, 2 * h + 10);
            g.origins[0] = cv::Point(0, 0);
            g.origins[1] = cv::Point(w + 10, 0);
            g.origins[2] = cv::Point(1, h + 10);  // one pixel in: the page has always looked like this
            g.origins[3] = cv::Point(w + 10, h + 10);
            break;
    }
    return g;
}

cv::Mat ComposeCanvas(PrintLayout layout, const std::array<cv::Mat, 4>& panes) {
    const cv::Mat& first = panes[0];
    if (first.empty()) return {};
    const cv::Size cell = first.size();
    const CompositeGeometry g = GeometryOf(layout, cell);
    cv::Mat canvas(g.canvas, first.type(), cv::Scalar::all(255));
    const cv::Rect whole(cv::Point(0, 0), g.canvas);
    for (std::size_t i = 0; i < panes.size(); ++i) {
        if (!g.origins[i] || panes[i].empty()) continue;
        cv::Mat picture;
        if (panes[i].size() == cell) {
            picture = panes[i];
        } else {
            // Stretched to the first still's size without keeping proportions, since the origins
            // assume equal cells.
            cv::resize(panes[i], picture, cell, 0, 0, cv::INTER_LINEAR);
        }
        if (picture.type() != canvas.type()) continue;  // stills are all read as 8-bit BGR
        const cv::Rect place(*g.origins[i], cell);
        const cv::Rect kept = place & whole;
        if (kept.empty()) continue;
        picture(cv::Rect(kept.tl() - place.tl(), kept.size())).copyTo(canvas(kept));
    }
    return canvas;
}

ComposeOutcome ComposeStills(PrintLayout layout, const std::string& saveFolder,
                             const std::array<std::string, 5>& fourStillList, const std::string& dataFolder) {
    ComposeOutcome out;
    out.compositePath = dataFolder + FilesOf(layout).composite;
    // Only which origins are set matters here, so a 1 x 1 still will do before any file is read.
    const CompositeGeometry g = GeometryOf(layout, cv::Size(1, 1));
    std::array<cv::Mat, 4> panes;
    // Runs over the four panes; the fifth entry of the list is not read.
    for (std::size_t i = 0; i < panes.size(); ++i) {
        if (!g.origins[i] || fourStillList[i].empty()) continue;
        // Relies on pane 0 being tried first, which holds because each layout gives it an origin.
        if (i > 0 && panes[0].empty())
            break;  // no upper-left still: nothing to compose, nothing more to read
        panes[i] = media::ReadJpeg(saveFolder + fourStillList[i]);  // a damaged file leaves its place white
    }
    const cv::Mat canvas = ComposeCanvas(layout, panes);
    if (canvas.empty()) {
        out.error = fourStillList[0].empty()
                        ? "upper-left picture missing: nothing to print"
                        : "upper-left picture cannot be read: " + saveFolder + fourStillList[0];
        return out;
    }
    const std::vector<unsigned char> jpeg = media::EncodeJpeg(canvas);
    // An empty encoding stops before the write, so an earlier composite is not replaced by an
    // empty file.
    if (jpeg.empty() || !storage::WriteFileAtomically(out.compositePath, std::string(jpeg.begin(), jpeg.end()))) {
        out.error = "cannot write " + out.compositePath;
        return out;
    }
    out.ok = true;
    return out;
}

}  // namespace library
