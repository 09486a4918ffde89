#pragma once

// Clips for the window's tests: a recording put into the library before the window starts, and ffprobe's
// reading of what the program wrote.

#include <string>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QString>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

namespace testing_support {

// A clip as the capture loop records it: WMV2, the capture size of the default settings, 30 frames per
// second, each frame with its own shade and number so frames can be told apart.
inline bool WriteClip(const QString& path, int frames) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    cv::VideoWriter writer(path.toStdString(), cv::VideoWriter::fourcc('W', 'M', 'V', '2'), 30.0,
                           cv::Size(640, 480), true);
    if (!writer.isOpened()) return false;
    for (int i = 0; i < frames; ++i) {
        cv::Mat frame(480, 640, CV_8UC3, cv::Scalar((i * 2) % 256, 255 - (i * 2) % 256, 128));
        cv::putText(frame, std::to_string(i), {40, 240}, cv::FONT_HERSHEY_SIMPLEX, 4.0, {255, 255, 255}, 6);
        writer.write(frame);
    }
    writer.release();
    return QFileInfo(path).size() > 0;
}

struct Probe {
    QString codec;
    int frames = -1;
};

// The video stream's codec and its frames counted by decoding, as ffprobe reads them.
inline Probe RunFfprobe(const QString& path) {
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                   QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                   QStringLiteral("stream=codec_name,nb_read_frames"), QStringLiteral("-of"),
                   QStringLiteral("csv=p=0"), path});
    Probe probe;
    if (!ffprobe.waitForFinished(60000) || ffprobe.exitCode() != 0) return probe;
    const QStringList fields = QString::fromUtf8(ffprobe.readAllStandardOutput()).trimmed().split(',');
    if (fields.size() != 2) return probe;
    probe.codec = fields[0];
    probe.frames = fields[1].toInt();
    return probe;
}

}  // namespace testing_support
