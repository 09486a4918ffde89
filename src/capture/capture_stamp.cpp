#include "capture/capture_stamp.h"

#include <cstdio>

#include <opencv2/imgproc.hpp>

namespace capture {

namespace {

void DrawBox(cv::Mat& frame, cv::Point a, cv::Point b) {
    cv::rectangle(frame, a, b, cv::Scalar(255, 255, 255), -1, cv::LINE_AA, 0);
}

void DrawText(cv::Mat& frame, const char* text, cv::Point origin) {
    cv::putText(frame, text, origin, cv::FONT_HERSHEY_SIMPLEX, 0.7, cv::Scalar(0, 0, 0), 1, cv::LINE_AA);
}

}  // namespace

void CaptureStamp(cv::Mat& frame, const storage::CaptureTime& time, int id) {
    const int w = frame.cols;
    const int h = frame.rows;
    char text[64];

    std::snprintf(text, sizeof text, "%i/%02i/%02i", time.year, time.month, time.day);
    DrawBox(frame, cv::Point(w, 21), cv::Point(w - 147, 0));
    DrawText(frame, text, cv::Point(w - 147, 18));

    std::snprintf(text, sizeof text, "%02i:%02i:%02i", time.hour, time.minute, time.second);
    DrawBox(frame, cv::Point(w, h + 4), cv::Point(w - 100, h - 21));
    DrawText(frame, text, cv::Point(w - 100, h - 3));

    CaptureIdStamp(frame, id);
}

void CaptureIdStamp(cv::Mat& frame, int id) {
    char text[32];
    std::snprintf(text, sizeof text, "ID:%08d", id);
    DrawBox(frame, cv::Point(142, 21), cv::Point(0, 0));
    DrawText(frame, text, cv::Point(1, 18));
}

}  // namespace capture
