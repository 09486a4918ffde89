// The library cells drawn through the picture cache, from real files in a temporary save folder: a still
// replaced under the same name is drawn anew, a pane and a slot of the same file both look right, and the
// cache keeps to its bound.
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <opencv2/imgcodecs.hpp>

#include "library/views.h"
#include "runner/qtest_main.h"
#include "storage/file_index.h"

namespace {

const char* kShared = "2024/0000123420240615103045.jpg";  // newest: slot 0 and pane 10
const char* kOlder = "2024/0000123420240615103040.jpg";
// Every version of the shared still is padded to this many bytes, so the versions differ in nothing but their
// content and the file's times or inode.
constexpr std::int64_t kPaddedSize = 400000;

// Waits past the file-time tick after a write, so the cache may keep what it decodes.
void LetSettle() {
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
}

// A 1920x1080 picture: left half one colour, right half another, soft vertical shading.
cv::Mat TwoHalves(cv::Scalar left, cv::Scalar right) {
    cv::Mat m(1080, 1920, CV_8UC3);
    m.colRange(0, 960).setTo(left);
    m.colRange(960, 1920).setTo(right);
    for (int y = 0; y < m.rows; y += 120) m.rowRange(y, y + 60) -= cv::Scalar::all(30);
    return m;
}

// Pads a JPEG after its end-of-image marker (decoders ignore what follows) to exactly `size` bytes.
void PadTo(const std::string& path, std::int64_t size) {
    struct stat st {};
    QVERIFY(::stat(path.c_str(), &st) == 0);
    QVERIFY(st.st_size <= size);
    std::ofstream(path, std::ios::binary | std::ios::app) << std::string(size - st.st_size, '\0');
}

int MaxDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            worst = std::max({worst, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                              std::abs(p.blue() - q.blue())});
        }
    return worst;
}

}  // namespace

class TestPictureCacheViews : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void aReplacedStillIsDrawnAnew_data();
    void aReplacedStillIsDrawnAnew();
    void aPaneAndASlotOfTheSameFileBothLookRight();
    void theCacheKeepsToItsBound();
    void theRedrawInOneGoPaintsWhatTheSeparateCallsPaint();

private:
    static library::CellSurfaces MakeCells(QWidget* window) {
        library::CellSurfaces cells;
        for (int k = 0; k < 10; ++k) {
            cells.thumbnails[k] = new library::CellWidget(window);
            cells.thumbnails[k]->setGeometry(2, 2 + 71 * k, 93, 70);
        }
        for (int p = 0; p < 4; ++p) {
            cells.panes[p] = new library::CellWidget(window);
            cells.panes[p]->setGeometry(96 + 545 * (p % 2), 2 + 359 * (p / 2), 543, 357);
        }
        return cells;
    }
    library::ViewHooks hooks() const {
        library::ViewHooks h;
        h.lists = library::ListsFromIndex(*m_index);
        h.mode = [] { return screen::DisplayMode::FourStills; };
        h.enterMode = [](screen::DisplayMode) {};
        return h;
    }
    void write(const char* rel, const cv::Mat& picture) { QVERIFY(cv::imwrite(m_save + rel, picture)); }
    QImage slot(int k) { return m_cells.thumbnails[k]->grab().toImage(); }
    QImage pane(int p) { return m_cells.panes[p]->grab().toImage(); }

    QTemporaryDir* m_dir = nullptr;
    std::string m_save;
    QWidget* m_window = nullptr;
    library::CellSurfaces m_cells;
    std::unique_ptr<storage::FileIndex> m_index;
    std::unique_ptr<library::LibraryViews> m_views;
};

void TestPictureCacheViews::init() {
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    m_save = QDir(m_dir->path()).filePath(QStringLiteral("save")).toStdString() + "/";
    QDir().mkpath(QString::fromStdString(m_save + "2024"));
    write(kShared, TwoHalves({0, 0, 255}, {255, 0, 0}));   // red | blue
    write(kOlder, TwoHalves({0, 255, 0}, {0, 255, 255}));  // green | yellow
    PadTo(m_save + kShared, kPaddedSize);
    m_index = std::make_unique<storage::FileIndex>(
        QDir(m_dir->path()).filePath(QStringLiteral("data.txt")).toStdString(), m_save);
    QCOMPARE(m_index->RebuildIndex().captures, 2);
    m_index->QueryId(1234, true);

    m_window = new QWidget;
    m_window->resize(1400, 800);
    m_cells = MakeCells(m_window);
    m_views = std::make_unique<library::LibraryViews>(m_cells, hooks());
    m_views->setBackground(QColor(212, 208, 200));
    m_window->show();
    LetSettle();
}

void TestPictureCacheViews::cleanup() {
    m_views.reset();
    delete m_window;
    m_window = nullptr;
    m_index.reset();
    delete m_dir;
    m_dir = nullptr;
}

void TestPictureCacheViews::aReplacedStillIsDrawnAnew_data() {
    QTest::addColumn<bool>("byRename");
    QTest::newRow("rewritten in place with the same byte size") << false;
    QTest::newRow("replaced by another file moved over it, same size and modification time") << true;
}

void TestPictureCacheViews::aReplacedStillIsDrawnAnew() {
    QFETCH(bool, byRename);
    const std::string path = m_save + kShared;
    m_views->ShowFourStills(15);
    m_views->DrawThumbnailList(0);
    QVERIFY(m_views->pictureCache().count() >= 1);  // the red and blue picture is kept
    QVERIFY(pane(0).pixelColor(150, 100).red() > 200);
    QVERIFY(slot(0).pixelColor(20, 40).red() > 200);

    struct stat before {};
    QVERIFY(::stat(path.c_str(), &before) == 0);
    const std::string next = byRename ? m_save + "2024/replacement.jpg" : path;
    QVERIFY(cv::imwrite(next, TwoHalves({255, 0, 255}, {255, 255, 0})));  // magenta | cyan
    // Same name and the same number of bytes: only the file's times (or its inode) tell the versions apart.
    PadTo(next, kPaddedSize);
    if (byRename) {
        const timespec times[2] = {before.st_atim, before.st_mtim};
        QVERIFY(::utimensat(AT_FDCWD, next.c_str(), times, 0) == 0);
        QVERIFY(std::rename(next.c_str(), path.c_str()) == 0);
    }
    LetSettle();

    m_views->ShowFourStills(15);
    m_views->DrawThumbnailList(0);
    const QColor left = pane(0).pixelColor(150, 100);
    QVERIFY2(left.red() > 200 && left.blue() > 200 && left.green() < 60, "the pane shows the old picture");
    const QColor thumb = slot(0).pixelColor(20, 40);
    QVERIFY2(thumb.red() > 200 && thumb.blue() > 200 && thumb.green() < 60, "the slot shows the old picture");
    const QColor right = slot(0).pixelColor(75, 40);
    QVERIFY(right.green() > 200 && right.blue() > 200 && right.red() < 60);
}

void TestPictureCacheViews::aPaneAndASlotOfTheSameFileBothLookRight() {
    // The slot drawn on its own from a 1/8 decode, with nothing cached.
    m_views->DrawSlot(0, m_save + kShared);
    const QImage alone = slot(0);
    m_views->pictureCache().Clear();

    // Both together: the file is decoded once at the pane's 1/2 and the slot is averaged down from that.
    m_views->DrawThumbnailList(0);
    m_views->ShowFourStills(15);
    QCOMPARE(m_views->pictureCache().count(), std::size_t{2});  // one picture per file, both at 1/2
    const QImage shared = slot(0);
    QVERIFY2(MaxDifference(alone, shared) <= 12,
             qPrintable(QStringLiteral("slot differs by %1").arg(MaxDifference(alone, shared))));
    QVERIFY(shared.pixelColor(20, 40).red() > 200);
    QVERIFY(shared.pixelColor(75, 40).blue() > 200);
    // The pane keeps the proportions: 541 wide, (1080 x 541 / 1920) - 2 = 302 high, margins above and below.
    const QImage p = pane(0);
    QCOMPARE(p.pixelColor(270, 20), QColor(212, 208, 200));
    QVERIFY(p.pixelColor(100, 178).red() > 200);
    QVERIFY(p.pixelColor(440, 178).blue() > 200);
    QCOMPARE(p.pixelColor(270, 340), QColor(212, 208, 200));
}

void TestPictureCacheViews::theCacheKeepsToItsBound() {
    const std::size_t half = 960u * 540u * 3u;
    m_views->pictureCache().SetByteLimit(half + half / 2);  // one pane picture
    m_views->ShowFourStills(15);
    m_views->DrawThumbnailList(0);
    QVERIFY(m_views->pictureCache().bytes() <= m_views->pictureCache().byteLimit());
    QCOMPARE(m_views->pictureCache().count(), std::size_t{1});
    // Every cell still shows its picture, cached or not.
    QVERIFY(pane(0).pixelColor(100, 178).red() > 200);
    QVERIFY(pane(1).pixelColor(100, 178).green() > 200);
    QVERIFY(slot(1).pixelColor(20, 40).green() > 200);
}

void TestPictureCacheViews::theRedrawInOneGoPaintsWhatTheSeparateCallsPaint() {
    // A third still only the column shows, below the two the panes share with it.
    write("2024/0000123420240615103030.jpg", TwoHalves({255, 255, 0}, {255, 0, 255}));  // cyan | magenta
    QCOMPARE(m_index->RebuildIndex().captures, 3);
    m_index->QueryId(1234, true);
    m_index->SetFourStill(2, "");
    m_index->SetFourStill(3, "");
    LetSettle();
    m_views->ShowFourStills(15);
    m_views->DrawThumbnailList(0);

    // The same cells drawn in one go by a second set of views with a cache of its own.
    QWidget other;
    other.resize(1400, 800);
    const library::CellSurfaces cells = MakeCells(&other);
    library::LibraryViews together(cells, hooks());
    together.setBackground(QColor(212, 208, 200));
    other.show();
    together.ShowFourStillsAndList(0);

    for (int k = 0; k < 10; ++k)
        QVERIFY2(cells.thumbnails[k]->grab().toImage() == slot(k), qPrintable(QStringLiteral("slot %1").arg(k)));
    for (int p = 0; p < 4; ++p)
        QVERIFY2(cells.panes[p]->grab().toImage() == pane(p), qPrintable(QStringLiteral("pane %1").arg(p)));
    QVERIFY(cells.thumbnails[2]->grab().toImage().pixelColor(20, 40).blue() > 200);  // cyan
    QVERIFY(cells.panes[1]->grab().toImage().pixelColor(100, 178).green() > 200);
    // Three files, each decoded once: the two the panes share with the column at the panes' size.
    QCOMPARE(together.pictureCache().count(), std::size_t{3});
}

VISTREL_QTEST_MAIN(TestPictureCacheViews)

#include "test_picture_cache_views.moc"
