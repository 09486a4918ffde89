// The decoding behind a redraw of the library cells, planned away from the widgets: one job per file, each
// decoded once at the coarsest reduction that serves every cell showing it, what the picture cache already
// holds taken from there, the decoding run side by side, and every cell's picture scaled to its size. All of
// it may run on any thread; only the painting (views.cpp) needs the UI thread.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QSize>

#include <opencv2/core/types.hpp>

#include "library/decode.h"
#include "library/fit.h"
#include "library/picture_cache.h"

namespace library {

class CellWidget;

// What one cell will show: a picture already at its drawn size, or the blank fill.
struct PreparedCell {
    enum class Kind { Blank, Failed, Stretched, Fitted } kind = Kind::Blank;
    QImage picture;       // already at its drawn size
    Fit fit;              // for Fitted
    bool clip = false;    // draw the large play mark over a fitted first frame
    int frameCount = -1;  // for clips: the frame count read on opening
};

// The client size inside a cell's one-pixel frame.
QSize Inside(QSize cell);

// A pane or the view showing a clip: its first frame, kept to its proportions.
PreparedCell PrepareClip(const std::string& fullPath, QSize size);

// One cell a still is drawn into: stretched whole (a slot) or kept to its proportions (a pane, the view).
struct StillCell {
    bool fitted = false;
    QSize size;  // the cell's client size
    PreparedCell result;
};

// One still of a redraw. It is decoded once, at the coarsest reduction that still serves every cell showing
// it (a pane and a slot often show the same newest still), and scaled from there for each of those cells.
// Only run() goes to the decoding threads, and it touches nothing but the job itself.
struct StillJob {
    std::string path;
    std::vector<StillCell> cells;
    std::vector<QSize> alsoServes;  // inside sizes of cells drawn next from the same decode
    std::optional<cv::Size> header;
    std::optional<FileStamp> stamp;  // before decoding
    std::optional<FileStamp> after;  // after decoding
    int reduction = 8;
    std::optional<CachedPicture> cached;
    Decoded decoded;
    std::chrono::system_clock::time_point started;

    CachedPicture source() const { return cached ? *cached : CachedPicture{decoded, reduction}; }
    // How much finer than a cell of this inside size needs the decoded picture is.
    int shrinkFor(QSize inside, int sourceReduction) const;

    void run();
};

// Adds a cell to the job of its file (one job per file).
StillJob& JobFor(std::vector<StillJob>& jobs, const std::string& path);

// Works out each file's reduction, takes what the cache holds for the file as it is now, decodes the rest
// side by side, scales every cell, and keeps the new decodes for the next redraw.
void PrepareStills(std::vector<StillJob>& jobs, PictureCache& cache);

struct ClipJob {
    std::string fullPath;
    QSize size;
    PreparedCell result;
    void run() { result = PrepareClip(fullPath, size); }
};

// The cells of one redraw and the decoding they need. A file shown in a pane and in a slot is one job,
// decoded once at the finer of the two reductions.
struct CellBatch {
    struct Place {
        int job = -1;   // index into stills
        int cell = -1;  // index into that job's cells
    };
    struct PaneDraw {
        CellWidget* cell = nullptr;
        int clip = -1;  // index into clips
        Place still;
    };
    struct SlotDraw {
        int k = 0;
        std::string path;
        Place still;
    };
    std::vector<ClipJob> clips;
    std::vector<StillJob> stills;
    std::vector<PaneDraw> paneDraws;
    std::vector<SlotDraw> slotDraws;

    Place addStillCell(const std::string& path, StillCell cell);
    PreparedCell result(Place at) const;
    // Decodes and scales everything the redraw needs, clips and stills side by side.
    void prepare(PictureCache& cache);
};

}  // namespace library
