// The still codec against OpenCV's own JPEG reader and writer as the independent reference: stills encode as
// OpenCV's ".jpg" writer encoded them, YUV planes encode to the same picture, reduced decodes have OpenCV's
// reduced sizes and pixels, and files that hold no picture are refused without a crash.
#include "media/jpeg_codec.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <turbojpeg.h>

namespace {

using Bytes = std::vector<unsigned char>;

// A frame like the endoscope's: a smooth lit field with a dark rim, sharp edges, fine text.
cv::Mat ExaminationFrame(cv::Size size) {
    cv::Mat frame(size, CV_8UC3);
    // The integer gradients stay inside a byte, so the casts never wrap. At 1920 x 1080 blue runs
    // from 60 to 60 + 120 * 1919 / 1920 = 179, green from 90 to 189 and red from 200 down to 121.
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            frame.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<uchar>(60 + 120 * x / size.width),
                                                  static_cast<uchar>(90 + 100 * y / size.height),
                                                  static_cast<uchar>(200 - 80 * (x + y) / (size.width + size.height)));
    const cv::Point centre(size.width / 2, size.height / 2);
    cv::circle(frame, centre, std::min(size.width, size.height) / 3, cv::Scalar(40, 70, 230), cv::FILLED);
    cv::rectangle(frame, cv::Rect(size.width / 8, size.height / 8, size.width / 5, size.height / 6),
                  cv::Scalar(250, 250, 250), cv::FILLED);
    // The text scales with the width but has a floor: 1920 gives 1.6, while 161 would give 0.13
    // and is raised to 0.3.
    cv::putText(frame, "ID 00001234 2024/06/15", cv::Point(4, size.height - 6), cv::FONT_HERSHEY_SIMPLEX,
                std::max(0.3, size.width / 1200.0), cv::Scalar(255, 255, 255), 1, cv::LINE_AA);
    return frame;
}

// Every pixel random: the hardest case for an encoder, where any difference in settings shows most.
cv::Mat NoiseFrame(cv::Size size) {
    cv::Mat frame(size, CV_8UC3);
    // The fixed seed gives the same pixels on each run, so a failure can be repeated.
    cv::RNG rng(20240615);
    // The upper bound is exclusive, so the values run from 0 to 255.
    rng.fill(frame, cv::RNG::UNIFORM, 0, 256);
    return frame;
}

Bytes OpenCvJpeg(const cv::Mat& frame) {
    Bytes bytes;
    EXPECT_TRUE(cv::imencode(".jpg", frame, bytes));
    return bytes;
}

// Data that OpenCV cannot decode comes back as an empty picture, which callers have to check
// before comparing.
cv::Mat OpenCvDecode(const Bytes& bytes, int flag = cv::IMREAD_COLOR) {
    return cv::imdecode(bytes, flag);
}

// Everything before the scan: quantisation and Huffman tables, frame header (size, baseline or not,
// sampling factors), JFIF header. Two files alike here were written with the same settings.
Bytes HeaderSegments(const Bytes& jpeg) {
    // Starts behind the two-byte start-of-image marker and hops from segment to segment. The
    // big-endian length counts its own two bytes but not the marker, so a segment of length 16 at
    // offset 2 puts the next one at 2 + 2 + 16 = 20. The walk stops at 0xDA, the start of the
    // scan.
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xDA)
        at += 2 + static_cast<std::size_t>((jpeg[at + 2] << 8) | jpeg[at + 3]);
    // A damaged length can carry the offset past the end of the data, so it is capped before it is
    // used as an end iterator.
    return Bytes(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(std::min(at, jpeg.size())));
}

// The frame header's marker (0xC0: baseline) and each component's sampling factors (0x22: 2 x 2).
struct FrameHeader {
    // Stays 0 when no frame header is found, which then fails the baseline check.
    int marker = 0;
    std::vector<int> sampling;
};
FrameHeader FrameHeaderOf(const Bytes& jpeg) {
    FrameHeader h;
    std::size_t at = 2;
    while (at + 10 <= jpeg.size() && jpeg[at] == 0xFF) {
        const int marker = jpeg[at + 1];
        // 0xC0 to 0xC2 are the baseline, extended sequential and progressive frame headers. The
        // other segments, tables among them, are skipped by their length.
        if (marker >= 0xC0 && marker <= 0xC2) {
            h.marker = marker;
            // After the marker come length (2 bytes), precision (1), height (2) and width (2),
            // which puts the component count at offset 9. Three bytes per component follow, with
            // the sampling factors in the middle one: offsets 11, 14 and 17 for three components.
            const int components = jpeg[at + 9];
            for (int c = 0; c < components && at + 11 + 3 * c < jpeg.size(); ++c)
                h.sampling.push_back(jpeg[at + 11 + 3 * c]);
            return h;
        }
        at += 2 + static_cast<std::size_t>((jpeg[at + 2] << 8) | jpeg[at + 3]);
    }
    return h;
}

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vistrel-jpeg-XXXXXX").string();
        // mkdtemp writes the final name over the X's in the string's own buffer. On failure the
        // path stays empty, which the tests check before they write anything.
        if (::mkdtemp(pattern.data()) != nullptr) m_path = pattern + "/";
    }
    ~TempDir() {
        std::error_code ignored;
        // The error code overload keeps the destructor from throwing when something cannot be
        // removed.
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    // A copy would delete the folder while the other object still used it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string write(const std::string& name, const Bytes& bytes) const {
        // An existing file of that name is replaced, which the loops below rely on when they reuse
        // one name. The temporary stream closes at the end of the statement, so the bytes are
        // written out before the path is returned.
        std::ofstream(m_path + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return m_path + name;
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

std::string Data(const char* name) {
    // Without the variable the path is relative, so the tests then have to run from the directory
    // that holds tests/data.
    const char* dir = std::getenv("VISTREL_TEST_DATA");
    return std::string(dir ? dir : "tests/data") + "/" + name;
}

Bytes ReadBytes(const std::string& path) {
    // A file that cannot be opened gives an empty result, not an error.
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct FrameCase {
    const char* name;
    cv::Mat frame;
};

std::vector<FrameCase> Frames() {
    // The region taken from this frame keeps its row step of 1940 * 3 = 5820 bytes, although its
    // own rows hold 1920 * 3 = 5760. An encoder that assumed packed rows would shear the picture.
    // The region shares ownership of the pixels, so they outlive this variable.
    const cv::Mat wide = ExaminationFrame({1940, 1100});
    return {
        {"a full-HD examination frame", ExaminationFrame({1920, 1080})},
        {"an odd size, chroma blocks cut at both edges", ExaminationFrame({161, 121})},
        {"random pixels", NoiseFrame({320, 240})},
        {"one flat colour", cv::Mat(48, 64, CV_8UC3, cv::Scalar(10, 200, 30))},
        {"one pixel", cv::Mat(1, 1, CV_8UC3, cv::Scalar(200, 60, 30))},
        {"a region of a larger frame (rows not contiguous)", wide(cv::Rect(10, 10, 1920, 1080))},
    };
}

TEST(EncodeJpeg, WritesWhatOpenCvsJpegWriterWrote) {
    for (const FrameCase& c : Frames()) {
        SCOPED_TRACE(c.name);
        const Bytes ours = media::EncodeJpeg(c.frame);
        ASSERT_FALSE(ours.empty());
        const Bytes theirs = OpenCvJpeg(c.frame);
        // Same quality tables, Huffman tables, sampling and baseline frame header as OpenCV's writer.
        EXPECT_EQ(HeaderSegments(ours), HeaderSegments(theirs));
        const FrameHeader header = FrameHeaderOf(ours);
        EXPECT_EQ(header.marker, 0xC0) << "baseline";
        EXPECT_EQ(header.sampling, (std::vector<int>{0x22, 0x11, 0x11})) << "4:2:0";
        // And the pictures OpenCV's reader makes of the two files.
        const cv::Mat back = OpenCvDecode(ours);
        const cv::Mat expected = OpenCvDecode(theirs);
        ASSERT_EQ(back.size(), c.frame.size());
        // The compressed scans are not compared byte for byte; the decoded pictures are, with some
        // tolerance.
        const double psnr = cv::PSNR(back, expected);
        std::printf("%s: %zu bytes (OpenCV %zu); PSNR against OpenCV's still %.1f dB, against the frame %.1f dB\n",
                    c.name, ours.size(), theirs.size(), psnr, cv::PSNR(back, c.frame));
        // 45 dB means a root mean square error of about 255 / 10^(45/20) = 1.4 levels out of 255.
        EXPECT_GE(psnr, 45.0);
    }
}

TEST(EncodeJpeg, RefusesWhatIsNoEightBitBgrPicture) {
    // A refusal shows as an empty result. The last row is 70000 wide, more than the 65535 that the
    // frame header's 16-bit width can hold.
    const struct {
        const char* name;
        cv::Mat frame;
    } cases[] = {
        {"empty", cv::Mat()},
        {"grey", cv::Mat(48, 64, CV_8UC1, cv::Scalar(9))},
        {"four channels", cv::Mat(48, 64, CV_8UC4, cv::Scalar::all(9))},
        {"16-bit", cv::Mat(48, 64, CV_16UC3, cv::Scalar::all(9))},
        {"wider than JPEG allows", cv::Mat(1, 70000, CV_8UC3, cv::Scalar::all(9))},
    };
    for (const auto& c : cases) EXPECT_TRUE(media::EncodeJpeg(c.frame).empty()) << c.name;
}

// Full-range 4:2:0 planes of a BGR frame (JPEG's own YCbCr), each with `pad` spare bytes at the end of a row.
struct Planes {
    // The view points into these vectors. Moving the struct keeps the pointers good, but a copy's
    // view would still point into the original's buffers.
    std::vector<unsigned char> y, u, v;
    media::YuvPlanes420 view;
};
Planes ToYuv420(const cv::Mat& bgr, int pad) {
    cv::Mat ycrcb;
    cv::cvtColor(bgr, ycrcb, cv::COLOR_BGR2YCrCb);
    cv::Mat channels[3];
    cv::split(ycrcb, channels);
    // Chroma averaged over 2 x 2 blocks, an odd last row or column repeated to make its block, as cameras and
    // libjpeg's own downsampling both do.
    const auto half = [](const cv::Mat& plane) {
        cv::Mat even;
        // Rounds odd sides up: a plane of 161 x 121 becomes 162 x 122 and then 81 x 61 after
        // halving.
        cv::copyMakeBorder(plane, even, 0, plane.rows % 2, 0, plane.cols % 2, cv::BORDER_REPLICATE);
        cv::Mat out;
        // At exactly half size, area interpolation is the mean of each 2 x 2 block.
        cv::resize(even, out, cv::Size(even.cols / 2, even.rows / 2), 0, 0, cv::INTER_AREA);
        return out;
    };
    // OpenCV orders the channels Y, Cr, Cb, so channel 1 goes to the v plane and channel 2 to u.
    // Swapping them would exchange red and blue tints.
    const cv::Mat cr = half(channels[1]);
    const cv::Mat cb = half(channels[2]);
    Planes p;
    const auto copy = [pad](const cv::Mat& plane, std::vector<unsigned char>& out) {
        // With 3 spare bytes a 161-pixel luma row takes 164 bytes and its 81-pixel chroma row
        // takes 84.
        const int stride = plane.cols + pad;
        out.assign(static_cast<std::size_t>(stride) * plane.rows, 0xEE);  // padding that must not show
        for (int r = 0; r < plane.rows; ++r)
            std::copy(plane.ptr<unsigned char>(r), plane.ptr<unsigned char>(r) + plane.cols,
                      out.begin() + static_cast<std::ptrdiff_t>(r) * stride);
        return stride;
    };
    // The copies have to come before the pointers are taken below, since filling a vector
    // allocates its buffer.
    p.view.yStride = copy(channels[0], p.y);
    p.view.uStride = copy(cb, p.u);
    p.view.vStride = copy(cr, p.v);
    p.view.y = p.y.data();
    p.view.u = p.u.data();
    p.view.v = p.v.data();
    p.view.width = bgr.cols;
    p.view.height = bgr.rows;
    return p;
}

TEST(EncodeJpegFromYuv420, PlanesEncodeToTheStillTheBgrFrameGives) {
    const struct {
        const char* name;
        cv::Size size;
        int pad;
    } cases[] = {
        {"a full-HD frame, rows packed", {1920, 1080}, 0},
        {"a frame with padded rows", {640, 480}, 64},
        {"odd width and height", {161, 121}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const cv::Mat frame = ExaminationFrame(c.size);
        const Planes planes = ToYuv420(frame, c.pad);
        const Bytes jpeg = media::EncodeJpegFromYuv420(planes.view);
        ASSERT_FALSE(jpeg.empty());
        // Equal headers show that both ways into the encoder use the same tables, sampling and
        // size, so what differs below comes from the pixels.
        EXPECT_EQ(HeaderSegments(jpeg), HeaderSegments(media::EncodeJpeg(frame)));
        const cv::Mat back = OpenCvDecode(jpeg);
        ASSERT_EQ(back.size(), c.size);
        const double againstBgr = cv::PSNR(back, OpenCvDecode(media::EncodeJpeg(frame)));
        const double againstFrame = cv::PSNR(back, frame);
        std::printf("%s: PSNR against the still from BGR %.1f dB, against the frame %.1f dB\n", c.name, againstBgr,
                    againstFrame);
        // The two limits measure different things. Both stills have been through the same kind of
        // compression and should nearly agree, whereas the frame itself has lost no colour detail
        // to halved chroma or quantisation, so 30 dB, an error of about 8 levels, is enough there.
        EXPECT_GE(againstBgr, 45.0);
        EXPECT_GE(againstFrame, 30.0);
    }
}

TEST(EncodeJpegFromYuv420, RefusesPlanesThatDoNotHoldThePicture) {
    const Planes good = ToYuv420(ExaminationFrame({64, 48}), 0);
    // Shows that the unspoilt planes do encode, so that each refusal below comes from the one
    // field changed.
    ASSERT_FALSE(media::EncodeJpegFromYuv420(good.view).empty());
    const struct {
        const char* name;
        // Changes a single field of the view. For the 64-pixel width the short strides are 63 for
        // luma and 31 for chroma, one byte below what a row needs.
        void (*spoil)(media::YuvPlanes420&);
    } cases[] = {
        {"no luma plane", [](media::YuvPlanes420& p) { p.y = nullptr; }},
        {"no Cr plane", [](media::YuvPlanes420& p) { p.v = nullptr; }},
        {"luma rows shorter than the width", [](media::YuvPlanes420& p) { p.yStride = p.width - 1; }},
        {"chroma rows shorter than half the width", [](media::YuvPlanes420& p) { p.uStride = p.width / 2 - 1; }},
        {"no width", [](media::YuvPlanes420& p) { p.width = 0; }},
        {"negative height", [](media::YuvPlanes420& p) { p.height = -48; }},
    };
    for (const auto& c : cases) {
        // Copies only the pointers and sizes; the pixels stay shared and untouched, so one case
        // cannot affect the next.
        media::YuvPlanes420 spoilt = good.view;
        c.spoil(spoilt);
        EXPECT_TRUE(media::EncodeJpegFromYuv420(spoilt).empty()) << c.name;
    }
}

TEST(DecodeJpeg, ReducedDecodesMatchOpenCvsReducedReads) {
    const struct {
        int reduction;
        int flag;
    } reductions[] = {{1, cv::IMREAD_COLOR},
                      {2, cv::IMREAD_REDUCED_COLOR_2},
                      {4, cv::IMREAD_REDUCED_COLOR_4},
                      {8, cv::IMREAD_REDUCED_COLOR_8}};
    const TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    // Sides that do not divide are rounded up: 161 x 121 reduces to 81 x 61, 41 x 31 and 21 x 16.
    const std::vector<FrameCase> frames = {
        {"a full-HD still", ExaminationFrame({1920, 1080})},
        {"a size no reduction divides", ExaminationFrame({161, 121})},
        {"a composite's size", ExaminationFrame({3850, 2170})},
        {"random pixels", NoiseFrame({100, 75})},
    };
    for (const FrameCase& c : frames) {
        const Bytes jpeg = OpenCvJpeg(c.frame);
        const std::string path = dir.write("still.jpg", jpeg);
        for (const auto& r : reductions) {
            SCOPED_TRACE(std::string(c.name) + " at 1/" + std::to_string(r.reduction));
            const cv::Mat theirs = OpenCvDecode(jpeg, r.flag);
            const cv::Mat fromBytes = media::DecodeJpeg(jpeg, r.reduction);
            const cv::Mat fromFile = media::ReadJpeg(path, r.reduction);
            // Sizes are asserted before any pixels are compared, because OpenCV throws when the
            // two pictures differ in size.
            ASSERT_EQ(fromBytes.size(), theirs.size());
            ASSERT_EQ(fromBytes.type(), CV_8UC3);
            EXPECT_GE(cv::PSNR(fromBytes, theirs), 45.0);
            ASSERT_EQ(fromFile.size(), theirs.size());
            // The largest difference in any channel must be zero: reading from a file has to give
            // exactly what decoding the same bytes gives, while OpenCV's result above is allowed a
            // small deviation.
            EXPECT_EQ(cv::norm(fromFile, fromBytes, cv::NORM_INF), 0.0);
        }
    }
}

TEST(DecodeJpeg, GreyAndCmykFilesComeOutAsBgr) {
    const Bytes grey = [] {
        Bytes bytes;
        EXPECT_TRUE(cv::imencode(".jpg", cv::Mat(48, 64, CV_8UC1, cv::Scalar(120)), bytes));
        return bytes;
    }();
    // Adobe's inverted CMYK (255: no ink), as TurboJPEG writes it from CMYK pixels: full cyan, half magenta, a
    // quarter yellow, some black; this one shows a dark orange.
    const Bytes cmyk = [] {
        const std::vector<unsigned char> pixels = [] {
            std::vector<unsigned char> p;
            for (int i = 0; i < 64 * 48; ++i) p.insert(p.end(), {255, 128, 64, 200});
            return p;
        }();
        tjhandle handle = tjInitCompress();
        // Starting from a null pointer lets TurboJPEG allocate the output itself. That buffer has
        // to go back through tjFree, so the bytes are copied into the vector first.
        unsigned char* out = nullptr;
        unsigned long size = 0;
        // The 0 after the width is the row pitch and means packed rows, here 64 * 4 = 256 bytes.
        EXPECT_EQ(tjCompress2(handle, pixels.data(), 64, 0, 48, TJPF_CMYK, &out, &size, TJSAMP_444, 95, 0), 0);
        Bytes bytes(out, out + size);
        tjFree(out);
        tjDestroy(handle);
        return bytes;
    }();
    const struct {
        const char* name;
        const Bytes& jpeg;
    } cases[] = {{"greyscale", grey}, {"CMYK", cmyk}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const int reduction : {1, 2}) {
            const cv::Mat ours = media::DecodeJpeg(c.jpeg, reduction);
            const cv::Mat theirs =
                OpenCvDecode(c.jpeg, reduction == 1 ? cv::IMREAD_COLOR : cv::IMREAD_REDUCED_COLOR_2);
            ASSERT_FALSE(theirs.empty());
            ASSERT_EQ(ours.type(), CV_8UC3);
            ASSERT_EQ(ours.size(), theirs.size());
            // Both pictures are one flat colour, so a limit of two levels on the worst pixel
            // leaves room for rounding and nothing more.
            EXPECT_LE(cv::norm(ours, theirs, cv::NORM_INF), 2.0);
        }
    }
    const cv::Vec3b orange = media::DecodeJpeg(cmyk).at<cv::Vec3b>(10, 10);
    // With inverted inks a colour is ink * black / 255. Yellow 64 gives blue 64 * 200 / 255 = 50,
    // magenta 128 gives green 100, and cyan 255 gives red 200, in BGR order.
    EXPECT_NEAR(orange[0], 64 * 200 / 255, 2);
    EXPECT_NEAR(orange[1], 128 * 200 / 255, 2);
    EXPECT_NEAR(orange[2], 200, 2);
}

// A valid still whose frame header claims another size (the bytes of the header patched, nothing else).
Bytes WithClaimedSize(Bytes jpeg, int width, int height) {
    std::size_t at = 2;
    while (at + 9 <= jpeg.size() && jpeg[at] == 0xFF) {
        if (jpeg[at + 1] == 0xC0) {
            // Height comes before width, high byte first: a width of 60000 is 0xEA60 and is stored
            // as 0xEA, 0x60. The still was passed by value, so the caller's bytes stay as they
            // were.
            jpeg[at + 5] = static_cast<unsigned char>(height >> 8);
            jpeg[at + 6] = static_cast<unsigned char>(height & 0xFF);
            jpeg[at + 7] = static_cast<unsigned char>(width >> 8);
            jpeg[at + 8] = static_cast<unsigned char>(width & 0xFF);
            break;
        }
        at += 2 + static_cast<std::size_t>((jpeg[at + 2] << 8) | jpeg[at + 3]);
    }
    return jpeg;
}

TEST(DecodeJpeg, FilesWithNoPictureAreRefused) {
    const Bytes still = OpenCvJpeg(ExaminationFrame({640, 480}));
    // The length up to the scan marker, used below to cut the still where its headers end and no
    // picture data has begun.
    const std::size_t headerEnd = HeaderSegments(still).size();
    const Bytes garbage = [] {
        Bytes bytes = {0xFF, 0xD8};  // a JPEG's first two bytes, then noise
        cv::RNG rng(7);
        for (int i = 0; i < 4096; ++i) bytes.push_back(static_cast<unsigned char>(rng.uniform(0, 256)));
        return bytes;
    }();
    // The claimed sizes sit on data for 640 x 480. 60000 x 2000 fits the header's 16-bit fields
    // and would decode to 60000 * 2000 * 3 bytes, 360 MB, yet it has to be refused like the rest.
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"zero length", {}},
        {"text renamed to .jpg", ReadBytes(Data("library_not_a_jpeg.jpg"))},
        {"only the start-of-image marker", Bytes(still.begin(), still.begin() + 2)},
        {"cut inside the tables", Bytes(still.begin(), still.begin() + 100)},
        {"cut before the scan", Bytes(still.begin(), still.begin() + static_cast<std::ptrdiff_t>(headerEnd))},
        {"start-of-image then noise", garbage},
        {"a header claiming 65535 x 65535", WithClaimedSize(still, 65535, 65535)},
        {"a header claiming 60000 x 2000", WithClaimedSize(still, 60000, 2000)},
        {"a header claiming no width", WithClaimedSize(still, 0, 480)},
    };
    const TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs at full size and at the smallest one, since a reduced decode must not let a bad
        // file through.
        for (const int reduction : {1, 8}) {
            EXPECT_TRUE(media::DecodeJpeg(c.bytes, reduction).empty()) << "1/" << reduction;
            EXPECT_TRUE(media::ReadJpeg(dir.write("case.jpg", c.bytes), reduction).empty()) << "1/" << reduction;
        }
    }
    EXPECT_TRUE(media::ReadJpeg(dir.path() + "missing.jpg").empty());
    EXPECT_TRUE(media::ReadJpeg(dir.path()).empty()) << "a folder";
    EXPECT_TRUE(media::DecodeJpeg(still, 3).empty()) << "a reduction TurboJPEG has no factor for";
    // A null pointer is refused even though the length claims 100 bytes.
    EXPECT_TRUE(media::DecodeJpeg(nullptr, 100).empty());
}

TEST(DecodeJpeg, DataCutShortAfterTheHeadersStillGivesThePicture) {
    // As OpenCV's reader did: what was decoded is kept, the rest filled in, the size the header's.
    cv::Mat frame(480, 640, CV_8UC3, cv::Scalar(40, 90, 200));
    // The upper half gets its own colour, so a pixel there proves that real data was decoded and
    // not filled in.
    frame.rowRange(0, 240).setTo(cv::Scalar(200, 60, 30));
    const Bytes still = OpenCvJpeg(frame);
    // Keeps the first three fifths of the file. Row 60 of 480, sampled below, lies in the top
    // eighth of the picture and so well before the cut.
    const Bytes cut(still.begin(), still.begin() + static_cast<std::ptrdiff_t>(still.size() * 3 / 5));
    const cv::Mat back = media::DecodeJpeg(cut);
    ASSERT_EQ(back.size(), frame.size());
    const cv::Vec3b top = back.at<cv::Vec3b>(60, 320);
    EXPECT_NEAR(top[0], 200, 4);
    EXPECT_NEAR(top[1], 60, 4);
    EXPECT_NEAR(top[2], 30, 4);
    // Only the size is compared with OpenCV's result, as the filled-in part may differ between
    // decoders.
    EXPECT_EQ(back.size(), OpenCvDecode(cut).size());
}

TEST(DecodeJpeg, AStillWithAnExifBlockBeforeItsFrameHeaderDecodes) {
    const Bytes file = ReadBytes(Data("library_app1_before_frame_header.jpg"));
    // Makes a missing test file fail here, rather than as a decoding error further down.
    ASSERT_FALSE(file.empty());
    const cv::Mat ours = media::ReadJpeg(Data("library_app1_before_frame_header.jpg"));
    const cv::Mat theirs = OpenCvDecode(file);
    ASSERT_EQ(ours.size(), cv::Size(64, 48));
    ASSERT_EQ(theirs.size(), ours.size());
    EXPECT_GE(cv::PSNR(ours, theirs), 45.0);
}

}  // namespace
