/*
 * Draws three white boxes with black text at fixed pixel offsets from the frame's corners. The
 * whole-frame functions pass a zero origin to the part functions, which do all the drawing, so
 * both routes give the same pixels.
 */
#include "capture/capture_stamp.h"

#include <cstdio>

#include <opencv2/imgproc.hpp>

namespace capture {

namespace {

// Coordinates are the frame's; `origin` is where the piece drawn into lies in it.
void DrawBox(cv::Mat& part, cv::Point origin, cv::Point a, cv::Point b) {
    // Subtracting the origin moves frame coordinates into the piece: with origin x 1700, a box
    // edge at 1773 lands at 73. OpenCV clips whatever falls outside.
    cv::rectangle(part, a - origin, b - origin, cv::Scalar(255, 255, 255), -1, cv::LINE_AA, 0);
}

void DrawText(cv::Mat& part, cv::Point origin, const char* text, cv::Point at) {
    cv::putText(part, text, at - origin, cv::FONT_HERSHEY_SIMPLEX, 0.7, cv::Scalar(0, 0, 0), 1, cv::LINE_AA);
}

}  // namespace

void CaptureStamp(cv::Mat& frame, const storage::CaptureTime& time, int id) {
    CaptureStampPart(frame, cv::Point(0, 0), frame.size(), time, id);
}

void CaptureIdStamp(cv::Mat& frame, int id) {
    CaptureIdStampPart(frame, cv::Point(0, 0), id);
}

void CaptureStampPart(cv::Mat& part, cv::Point origin, cv::Size frameSize, const storage::CaptureTime& time,
                      int id) {
    const int w = frameSize.width;
    const int h = frameSize.height;
    char text[64];

    std::snprintf(text, sizeof text, "%i/%02i/%02i", time.year, time.month, time.day);
    // For a 1920-wide frame the box spans x 1773 to 1920; the text's baseline is at y 18.
    DrawBox(part, origin, cv::Point(w, 21), cv::Point(w - 147, 0));
    DrawText(part, origin, text, cv::Point(w - 147, 18));

    std::snprintf(text, sizeof text, "%02i:%02i:%02i", time.hour, time.minute, time.second);
    // The lower edge lies below the frame and is clipped.
    DrawBox(part, origin, cv::Point(w, h + 4), cv::Point(w - 100, h - 21));
    DrawText(part, origin, text, cv::Point(w - 100, h - 3));

    CaptureIdStampPart(part, origin, id);
}

void CaptureIdStampPart(cv::Mat& part, cv::Point origin, int id) {
    char text[32];
    std::snprintf(text, sizeof text, "ID:%08d", id);
    DrawBox(part, origin, cv::Point(142, 21), cv::Point(0, 0));
    DrawText(part, origin, text, cv::Point(1, 18));
}

}  // namespace capture
