#pragma once

// The composite picture behind a printed page: two or four of the pane stills side by side on a white
// canvas, written to the data folder for the office template to take in. Plain OpenCV, no Qt.

#include <array>
#include <optional>
#include <string>

#include <opencv2/core.hpp>

namespace library {

enum class PrintLayout {
    kAllFour,   // panes 10, 11, 12, 13: "4pics"
    kLeftTwo,   // panes 10 and 12, one above the other: "2pics"
    kUpperTwo,  // panes 10 and 11 side by side in the middle band of a four-picture canvas: "2pics_upper"
};

// Where one layout's files are and how its picture sits on the page.
struct PrintLayoutFiles {
    const char* composite;  // written in the data folder: "4pics.jpg", "2pics.jpg", "2pics_upper.jpg"
    const char* workbook;   // the spreadsheet template in the data folder
    const char* document;   // the word-processor document in the data folder (the upper two share 2pics)
    double widthPoints;     // the picture's size on the sheet; it sits at left 10, top 10 points
    double heightPoints;
};
const PrintLayoutFiles& FilesOf(PrintLayout layout);

// The canvas of a layout for stills of w x h, and where the still of each pane (10..13) goes; a pane the
// layout does not use has no origin.
struct CompositeGeometry {
    cv::Size canvas;
    std::array<std::optional<cv::Point>, 4> origins;
};
CompositeGeometry GeometryOf(PrintLayout layout, cv::Size still);

// Composes the layout from the pictures of panes 10..13 (index 0 = pane 10). The still of pane 10 sets
// the cell size; every other picture is scaled to it with bilinear interpolation and clipped to the canvas;
// an empty picture leaves its place white. Empty result when pane 10's picture is empty: there is no size
// to compose at.
cv::Mat ComposeCanvas(PrintLayout layout, const std::array<cv::Mat, 4>& panes);

struct ComposeOutcome {
    bool ok = false;
    std::string compositePath;  // the file written (or that could not be written)
    std::string error;          // what went wrong, for a message: pane 10 missing, or the file not written
};

// Reads the pane stills (save folder + entries 0..3 of the four-still list; an empty entry or a file that
// cannot be read gives a white place), composes them and writes the JPEG to the data folder under the
// layout's composite name, through a temporary file renamed over the previous composite when complete.
ComposeOutcome ComposeStills(PrintLayout layout, const std::string& saveFolder,
                             const std::array<std::string, 5>& fourStillList, const std::string& dataFolder);

}  // namespace library
