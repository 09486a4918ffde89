/*
 * Turns the cells of a redraw into scaled pictures. Cells are first gathered into a CellBatch,
 * where stills with the same path share one job; prepare() then runs the clips, and after them the
 * stills. For the stills, reductions and cache lookups are settled on the calling thread, run()
 * decodes and scales in parallel, and new decodes go into the cache once all jobs are done.
 */
#include "library/still_planner.h"

#include <algorithm>

#include <opencv2/core/utility.hpp>

#include "library/scaled_picture.h"

namespace library {

namespace {

// Runs the preparations of one redraw side by side, in the order given: decoding dominates a redraw and
// the files are independent.
template <class Job>
void PrepareAll(const std::vector<Job*>& jobs) {
    if (jobs.empty()) return;
    // Returns only when the whole range has run, so callers can read the results straight away.
    cv::parallel_for_(cv::Range(0, static_cast<int>(jobs.size())), [&jobs](const cv::Range& range) {
        for (int i = range.start; i < range.end; ++i) jobs[static_cast<std::size_t>(i)]->run();
    });
}

template <class Job>
std::vector<Job*> Pointers(std::vector<Job>& jobs) {
    // These pointers hold only as long as the source vector does not grow.
    std::vector<Job*> all;
    all.reserve(jobs.size());
    for (Job& j : jobs) all.push_back(&j);
    return all;
}

}  // namespace

QSize Inside(QSize cell) {
    return QSize(cell.width() - 2, cell.height() - 2);
}

PreparedCell PrepareClip(const std::string& fullPath, QSize size) {
    PreparedCell r;
    r.clip = true;
    int frames = 0;
    const Decoded d = FirstFrame(fullPath, &frames);
    // Set before the failure check, so a failed clip carries its count too.
    r.frameCount = frames;
    if (d.pixels.empty()) {
        r.kind = PreparedCell::Kind::Failed;
        return r;
    }
    r.kind = PreparedCell::Kind::Fitted;
    r.fit = FitPicture(d.size.width, d.size.height, size.width(), size.height());
    r.picture = Scaled(d.pixels, r.fit.picture.w, r.fit.picture.h);
    return r;
}

// A source at reduction 2 for a cell that needs 8 gives 4; a source already as coarse as needed
// gives 1, no extra shrinking.
int StillJob::shrinkFor(QSize inside, int sourceReduction) const {
    const int want = StillReduction(header, cv::Size(inside.width(), inside.height()));
    return want > sourceReduction ? want / sourceReduction : 1;
}

void StillJob::run() {
    if (!cached) {
        started = std::chrono::system_clock::now();
        decoded = DecodeStillAt(path, reduction, header);
        // Taken after the decode, to be handed to the cache together with the stamp from before
        // it.
        after = StampOf(path);
    }
    const CachedPicture src = source();
    const cv::Mat& pixels = src.picture.pixels;
    for (StillCell& c : cells) {
        PreparedCell& r = c.result;
        if (pixels.empty()) {
            r.kind = c.fitted ? PreparedCell::Kind::Failed : PreparedCell::Kind::Blank;
            continue;
        }
        const int shrink = shrinkFor(Inside(c.size), src.reduction);
        if (c.fitted) {
            r.kind = PreparedCell::Kind::Fitted;
            r.fit =
                FitPicture(src.picture.size.width, src.picture.size.height, c.size.width(), c.size.height());
            r.picture = Scaled(pixels, r.fit.picture.w, r.fit.picture.h, shrink);
        } else {
            // Slots are 4:3 already; the picture is stretched whole, without keeping its proportions.
            r.picture = Scaled(pixels, c.size.width() - 2, c.size.height() - 2, shrink);
            r.kind = r.picture.isNull() ? PreparedCell::Kind::Blank : PreparedCell::Kind::Stretched;
        }
    }
}

// The returned reference lasts only until a new path is added, as growing the vector may move the
// jobs.
StillJob& JobFor(std::vector<StillJob>& jobs, const std::string& path) {
    for (StillJob& j : jobs)
        if (j.path == path) return j;
    jobs.emplace_back().path = path;
    return jobs.back();
}

void PrepareStills(std::vector<StillJob>& jobs, PictureCache& cache) {
    for (StillJob& j : jobs) {
        j.header = JpegSize(j.path);
        j.stamp = StampOf(j.path);
        // Starts at the coarsest value and drops to the finest any cell needs: cells wanting 8 and
        // 2 give 2.
        int r = 8;
        for (const StillCell& c : j.cells)
            r = std::min(r, StillReduction(j.header, cv::Size(c.size.width() - 2, c.size.height() - 2)));
        for (const QSize& inside : j.alsoServes)
            r = std::min(r, StillReduction(j.header, cv::Size(inside.width(), inside.height())));
        j.reduction = r;
        // Without a stamp the cache is not asked, and the file is decoded.
        if (j.stamp) j.cached = cache.Find(j.path, *j.stamp, r);
    }
    // The costliest first (the finest reductions, then the coarser ones, cached pictures last), so the
    // decoding threads end together instead of one of them finishing a large decode alone.
    std::vector<StillJob*> order = Pointers(jobs);
    // 100 lies above any reduction, which is at most 8, so cached jobs sort last.
    const auto cost = [](const StillJob* j) { return j->cached ? 100 : j->reduction; };
    std::stable_sort(order.begin(), order.end(),
                     [&](const StillJob* a, const StillJob* b) { return cost(a) < cost(b); });
    PrepareAll(order);
    // Cached jobs and files that lacked a stamp before or after decoding are not stored.
    for (const StillJob& j : jobs)
        if (!j.cached && j.stamp && j.after)
            cache.Store(j.path, *j.stamp, *j.after, j.started, j.reduction, j.decoded);
}

CellBatch::Place CellBatch::addStillCell(const std::string& path, StillCell cell) {
    StillJob& j = JobFor(stills, path);
    j.cells.push_back(std::move(cell));
    // Indexes rather than pointers, so a Place stays valid while later cells make the vectors
    // grow.
    return {static_cast<int>(&j - stills.data()), static_cast<int>(j.cells.size()) - 1};
}

PreparedCell CellBatch::result(Place at) const {
    // A default Place has job -1 and gives a Blank cell.
    if (at.job < 0) return {};
    return stills[static_cast<std::size_t>(at.job)].cells[static_cast<std::size_t>(at.cell)].result;
}

void CellBatch::prepare(PictureCache& cache) {
    PrepareAll(Pointers(clips));
    PrepareStills(stills, cache);
}

}  // namespace library
