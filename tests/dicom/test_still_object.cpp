// A still's DICOM object, written from a real capture file in a temporary save folder and read back by
// others: dicom3tools' dciodvfy checks it against the VL Endoscopic Image definition, dcmdump reads its
// attributes, DCMTK reads its pixel data back (the capture's own bytes) and decodes it. Files that cannot
// be archived are refused with a reason, and nothing is left behind.
#include "dicom/still_object.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <gtest/gtest.h>
#include <turbojpeg.h>
#include <opencv2/core.hpp>

#include "dicom/dicom_file.h"
#include "dicom/dicom_support.h"
#include "dicom/uids.h"
#include "media/jpeg_codec.h"
#include "storage/capture_names.h"

namespace {

using dicom_test::ReadBytes;
using dicom_test::RunProgram;
using dicom_test::TempFolder;
using dicom_test::WriteBytes;

// The file name, the capture path and the expected acquisition and content times (103045) all come
// from this moment. It differs from the examination's start so that a mix-up of the two shows: the
// study time must read 102005.
const storage::CaptureTime kTaken{2024, 6, 15, 10, 30, 45};
const storage::CaptureTime kExaminationStart{2024, 6, 15, 10, 20, 5};

// A picture of the given size with some structure, as 8-bit BGR.
cv::Mat Pattern(int width, int height) {
    // Blue rises with x, green with y, and red is the XOR of both. The ramps stay within a byte
    // because x is below width: at width 320 the last column gives 319 * 255 / 320 = 254. The
    // picture is the same on each run, so JPEGs made from it are comparable.
    cv::Mat frame(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            frame.at<cv::Vec3b>(y, x) =
                cv::Vec3b(static_cast<uchar>(x * 255 / width), static_cast<uchar>(y * 255 / height),
                          static_cast<uchar>((x ^ y) & 0xFF));
    return frame;
}

// Every pixel random: a JPEG of several megabytes, larger than the buffer the object is encoded through.
cv::Mat Noise(int width, int height) {
    cv::Mat frame(height, width, CV_8UC3);
    // The upper bound of randu is exclusive, so 256 gives the full byte range 0 to 255. Noise
    // hardly compresses, which is what makes the file big.
    cv::randu(frame, cv::Scalar::all(0), cv::Scalar::all(256));
    return frame;
}

// The pattern through TurboJPEG with the given chroma subsampling (TJSAMP_GRAY: a greyscale JPEG).
std::string TurboJpeg(int width, int height, int subsampling) {
    cv::Mat frame = Pattern(width, height);
    tjhandle handle = tjInitCompress();
    // A null buffer with size 0 lets TurboJPEG allocate the output itself. That memory belongs to
    // the library and has to go back through tjFree.
    unsigned char* data = nullptr;
    unsigned long size = 0;
    // The step is passed as the row pitch in bytes, so any padding at the row ends would be
    // skipped. The quality is 90 and no flags are set.
    const int status = tjCompress2(handle, frame.data, width, static_cast<int>(frame.step), height, TJPF_BGR,
                                   &data, &size, subsampling, 90, 0);
    // The bytes are copied into the string before the buffer is freed. A failed compression gives
    // an empty string rather than a test failure here, so callers have to notice it themselves.
    std::string bytes = status == 0 ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
    tjFree(data);
    tjDestroy(handle);
    return bytes;
}

// A still as the program saves it: the project's encoder on a picture with some structure.
std::string ProgramJpeg(int width, int height) {
    const std::vector<unsigned char> bytes = media::EncodeJpeg(Pattern(width, height));
    return std::string(bytes.begin(), bytes.end());
}

// Prepares a save folder and a complete, valid input for one still, but not the capture file
// itself: each test writes the content it needs to input_.capturePath, then calls WriteStillObject
// with out_ as the target. GoogleTest builds a new fixture for each test, so a test may change
// input_ and out_ freely.
class StillObject : public testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no test runs on a
        // half-filled input.
        ASSERT_FALSE(save_.path().empty());
        // The year's folder has to exist before a test writes its capture, because WriteBytes
        // opens a file but creates no folders.
        storage::CreateSaveFolders(save_.path(), kTaken.year);
        dicom::UidSeed seed{};
        // The seed is random, so UIDs differ from run to run. Tests therefore compare with the
        // values kept in input_ and not with literals.
        ASSERT_TRUE(dicom::RandomBytes(seed));
        std::string error;
        std::optional<dicom::UidMaker> maker = dicom::UidMaker::Make("2.25", seed, error);
        ASSERT_TRUE(maker) << error;
        // The patient number goes in as 1234 and is expected back as "00001234". The input has no
        // separate patient field set here; the ID and the time are checked against what the name
        // carries.
        input_.capturePath = storage::StillPath(save_.path(), 1234, kTaken);
        input_.examinationStart = kExaminationStart;
        // Study and series UIDs are made from the same patient ID and examination start, while the
        // instance UID is drawn fresh without them.
        input_.studyUid = maker->StudyUid("00001234", kExaminationStart);
        input_.seriesUid = maker->SeriesUid("00001234", kExaminationStart);
        input_.instanceUid = maker->FreshInstanceUid();
        // Two different numbers, so that swapping series and instance number would fail the
        // attribute check.
        input_.seriesNumber = 3;
        input_.instanceNumber = 17;
        input_.equipment.softwareVersions = "3.5";
        input_.equipment.stationName = "ENT-ROOM-2";
        input_.equipment.institutionName = "Riverside ENT Clinic";
        // Joined without a separator, so the temporary folder's path has to end in a slash, as the
        // other joins in these tests also need.
        out_ = save_.path() + "out.dcm";
    }

    // An empty list alone would also come from a verifier that never ran. The shared helper
    // therefore also fails the test when the output does not name this IOD.
    static std::vector<std::string> VerifierErrors(const std::string& path) {
        return dicom_test::VerifierErrors(path, "VLEndoscopicImage");
    }

    static std::map<std::string, std::string> Dumped(const std::string& path) {
        return dicom_test::Dumped(path);
    }

    // Asks for the baseline JPEG representation, the transfer syntax the object is expected to be
    // stored in. The offset table is left out of the result, so element 0 is the first piece of
    // the picture.
    static std::vector<std::string> Fragments(const std::string& path) {
        return dicom_test::Fragments(path, EXS_JPEGProcess1);
    }

    // Looks at the partial name as well as the target, because the object is written under a
    // temporary name and renamed at the end. A failure must leave neither behind.
    void ExpectNothingAtTarget() const {
        EXPECT_FALSE(std::filesystem::exists(out_)) << out_;
        EXPECT_FALSE(std::filesystem::exists(dicom::PartialDicomPath(out_))) << dicom::PartialDicomPath(out_);
    }

    TempFolder save_;
    dicom::StillObjectInput input_;
    std::string out_;
};

TEST_F(StillObject, TheProgramsStillIsArchivedAsItWasTaken) {
    const std::string jpeg = ProgramJpeg(320, 240);
    ASSERT_TRUE(WriteBytes(input_.capturePath, jpeg));
    const dicom::StillObjectResult result = dicom::WriteStillObject(input_, out_);
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_FALSE(std::filesystem::exists(dicom::PartialDicomPath(out_)));

    // Comparing with an empty list, rather than asking whether it is empty, prints the verifier's
    // error lines when the test fails.
    EXPECT_EQ(VerifierErrors(out_), std::vector<std::string>());

    struct Expected {
        const char* tag;
        std::string value;
    };
    // The 0002 tags belong to the file's meta header and repeat what the data set says: the class
    // and instance UIDs have to agree in both places, so both are listed.
    const Expected attributes[] = {
        {"0002,0010", "1.2.840.10008.1.2.4.50"},
        {"0002,0002", "1.2.840.10008.5.1.4.1.1.77.1.1"},
        {"0008,0016", "1.2.840.10008.5.1.4.1.1.77.1.1"},
        {"0008,0018", input_.instanceUid},
        {"0002,0003", input_.instanceUid},
        {"0008,0060", "ES"},
        {"0010,0020", "00001234"},
        {"0008,0022", "20240615"},  // acquisition date and time: the capture's name
        {"0008,0032", "103045"},
        {"0008,002a", "20240615103045"},
        {"0008,0023", "20240615"},  // content date and time
        {"0008,0033", "103045"},
        {"0008,0020", "20240615"},  // study date and time: the examination
        {"0008,0030", "102005"},
        {"0020,000d", input_.studyUid},
        {"0020,000e", input_.seriesUid},
        {"0020,0011", "3"},
        {"0020,0013", "17"},
        {"0008,0070", "Vistrel"},
        {"0008,1090", "Vistrel"},
        {"0018,1020", "3.5"},
        {"0008,1010", "ENT-ROOM-2"},
        {"0008,0080", "Riverside ENT Clinic"},
        {"0028,0002", "3"},
        {"0028,0004", "YBR_FULL_422"},
        {"0028,0010", "240"},
        {"0028,0011", "320"},
        {"0028,0100", "8"},
        {"0028,0101", "8"},
        {"0028,0102", "7"},
        {"0028,0103", "0"},
        {"0028,0006", "0"},
        {"0028,2110", "01"},
        {"0028,2114", "ISO_10918_1"},
    };
    // Not const, because the lookups use operator[]. A tag missing from the dump yields an empty
    // string, which matches none of the expected values and so fails.
    std::map<std::string, std::string> dumped = Dumped(out_);
    for (const Expected& e : attributes) EXPECT_EQ(dumped[e.tag], e.value) << e.tag;
    // What the program does not know is there, and empty: patient name, birth date and sex, referring
    // physician, accession number.
    for (const char* tag : {"0010,0010", "0010,0030", "0010,0040", "0008,0090", "0008,0050"})
        EXPECT_EQ(dumped[tag], "(no value available)") << tag;
    // Uses count because operator[] would return an empty string for an absent tag and could not
    // tell it from an empty value.
    EXPECT_EQ(dumped.count("0008,0005"), 0u) << "plain ASCII needs no character set";

    // The pixel data is the capture's JPEG, bit for bit, plus one zero byte when it is of odd length.
    const std::vector<std::string> fragments = Fragments(out_);
    ASSERT_EQ(fragments.size(), 1u);
    // Compares only the first jpeg.size() bytes, leaving a possible padding byte to the next
    // checks. DICOM requires even lengths: a still of 5001 bytes is stored as 5002, one of 5000
    // stays 5000.
    EXPECT_EQ(fragments[0].substr(0, jpeg.size()), jpeg);
    EXPECT_EQ(fragments[0].size(), jpeg.size() + jpeg.size() % 2);
    if (jpeg.size() % 2 != 0) {
        EXPECT_EQ(fragments[0].back(), '\0');
    }
    // And DCMTK's own JPEG decoder makes a picture of it.
    const std::string decoded = save_.path() + "decoded.dcm";
    // Runs in its own process and writes a second file, so the object under test stays as the
    // program wrote it.
    const dicom_test::Run decode = RunProgram({"dcmdjpeg", out_, decoded});
    EXPECT_EQ(decode.exitCode, 0) << decode.output;
    EXPECT_EQ(Dumped(decoded)["0028,0010"], "240");
}

TEST_F(StillObject, EachChromaLayoutAndLengthGetsItsPhotometricInterpretation) {
    struct Case {
        int subsampling;
        // WithComment adds 4 + length bytes, so lengths 1 and 2 add 5 and 6. Whatever the parity
        // of the encoder's output, one file of each pair is odd: 5000 bytes become 5005 and 5006.
        std::size_t comment;  // bytes of a comment segment: files of odd and even length
        const char* photometric;
        const char* samples;
    };
    // 4:2:0 and 4:2:2 both expect YBR_FULL_422, since both halve the chroma across. Greyscale has
    // one sample per pixel and no chroma at all.
    const Case cases[] = {
        {TJSAMP_420, 1, "YBR_FULL_422", "3"}, {TJSAMP_420, 2, "YBR_FULL_422", "3"},
        {TJSAMP_422, 1, "YBR_FULL_422", "3"}, {TJSAMP_422, 2, "YBR_FULL_422", "3"},
        {TJSAMP_GRAY, 1, "MONOCHROME2", "1"}, {TJSAMP_GRAY, 2, "MONOCHROME2", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("subsampling " + std::to_string(c.subsampling) + " with a comment of " +
                     std::to_string(c.comment));
        const std::string jpeg = dicom_test::WithComment(TurboJpeg(160, 120, c.subsampling), c.comment);
        ASSERT_GT(jpeg.size(), 100u);
        ASSERT_TRUE(WriteBytes(input_.capturePath, jpeg));
        // The target is the same for each case, so from the second case on this also checks that
        // an existing object is replaced.
        const dicom::StillObjectResult result = dicom::WriteStillObject(input_, out_);
        ASSERT_TRUE(result.ok()) << result.error;
        EXPECT_EQ(VerifierErrors(out_), std::vector<std::string>());
        std::map<std::string, std::string> dumped = Dumped(out_);
        EXPECT_EQ(dumped["0028,0004"], c.photometric);
        EXPECT_EQ(dumped["0028,0002"], c.samples);
        EXPECT_EQ(dumped["0028,0010"], "120");
        EXPECT_EQ(dumped["0028,0011"], "160");
        // Planar configuration has a meaning only with several samples per pixel, so it must be
        // absent for greyscale. The std::string makes this a comparison of text, not of pointers.
        EXPECT_EQ(dumped.count("0028,0006"), c.samples == std::string("3") ? 1u : 0u)
            << "planar configuration";
        const std::vector<std::string> fragments = Fragments(out_);
        ASSERT_EQ(fragments.size(), 1u);
        EXPECT_EQ(fragments[0].substr(0, jpeg.size()), jpeg);
        EXPECT_EQ(fragments[0].size(), jpeg.size() + jpeg.size() % 2);
        if (jpeg.size() % 2 != 0) {
            EXPECT_EQ(fragments[0].back(), '\0');
        }
    }
}

TEST_F(StillObject, ALargeStillIsKeptWhole) {
    const std::vector<unsigned char> encoded = media::EncodeJpeg(Noise(1920, 1440));
    const std::string jpeg(encoded.begin(), encoded.end());
    // Guards the premise of the test: at 3 MiB (3,145,728 bytes) or less, the still might no
    // longer exceed the encoding buffer and the test would prove little.
    ASSERT_GT(jpeg.size(), 3u << 20);
    ASSERT_TRUE(WriteBytes(input_.capturePath, jpeg));
    const dicom::StillObjectResult result = dicom::WriteStillObject(input_, out_);
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(VerifierErrors(out_), std::vector<std::string>());
    const std::vector<std::string> fragments = Fragments(out_);
    ASSERT_EQ(fragments.size(), 1u);
    EXPECT_EQ(fragments[0].size(), jpeg.size() + jpeg.size() % 2);
    // EXPECT_TRUE on the comparison keeps a failure from printing megabytes of binary data, as
    // EXPECT_EQ on the two strings would.
    EXPECT_TRUE(fragments[0].compare(0, jpeg.size(), jpeg) == 0) << "the pixel data differs from the still";
    std::map<std::string, std::string> dumped = Dumped(out_);
    EXPECT_EQ(dumped["0028,0010"], "1440");
    EXPECT_EQ(dumped["0028,0011"], "1920");
}

TEST_F(StillObject, TextBeyondAsciiIsDeclaredAsUtf8) {
    ASSERT_TRUE(WriteBytes(input_.capturePath, ProgramJpeg(64, 48)));
    // The bytes are spelled out, so the value does not depend on the encoding of the source. The
    // space after \x89 also ends the escape: a hex digit such as E directly behind it would be
    // taken into it.
    input_.equipment.institutionName =
        "\xE3\x81\x95\xE3\x81\x8F\xE3\x82\x89 ENT Clinic";  // "さくら ENT Clinic"
    const dicom::StillObjectResult result = dicom::WriteStillObject(input_, out_);
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(VerifierErrors(out_), std::vector<std::string>());
    EXPECT_EQ(Dumped(out_)["0008,0005"], "ISO_IR 192");
    // Read through DCMTK to compare the stored text byte for byte with the configured name.
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(OFFilename(out_.c_str())).good());
    OFString institution;
    ASSERT_TRUE(file.getDataset()->findAndGetOFString(DCM_InstitutionName, institution).good());
    EXPECT_EQ(std::string(institution.c_str()), input_.equipment.institutionName);
}

TEST_F(StillObject, EquipmentTextsAreSingleValuesThatFit) {
    ASSERT_TRUE(WriteBytes(input_.capturePath, ProgramJpeg(64, 48)));
    struct Case {
        std::string institution;
        std::string station;
        std::string expectedInstitution;
        std::string expectedStation;
    };
    const std::string sakura = "\xE3\x81\x95\xE3\x81\x8F\xE3\x82\x89";  // three characters of three bytes
    std::string longSakura;
    // 22 times 9 bytes. The limit of 64 bytes falls one byte into the 22nd character, so 63 bytes
    // (21 characters) are expected.
    for (int i = 0; i < 22; ++i) longSakura += sakura;  // 198 bytes
    // A backslash separates values in DICOM, so it has to become a slash for the text to remain
    // one value; line ends and tabs become spaces. In the last case the station has 18 bytes, and
    // the limit of 16 falls inside the sixth character, which leaves 9 + 6 = 15.
    const Case cases[] = {
        {"Ear\\Nose\\Throat", "ROOM\\2", "Ear/Nose/Throat", "ROOM/2"},
        {"Two\nlines\tand a tab", "ROOM-2", "Two lines and a tab", "ROOM-2"},
        {std::string(70, 'x'), "ENT-EXAMINATION-ROOM-2", std::string(64, 'x'), "ENT-EXAMINATION-"},
        // Cut to 64 and 16 bytes, never inside a character.
        {longSakura, sakura + sakura, longSakura.substr(0, 63), sakura + sakura.substr(0, 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.institution + " / " + c.station);
        input_.equipment.institutionName = c.institution;
        input_.equipment.stationName = c.station;
        const dicom::StillObjectResult result = dicom::WriteStillObject(input_, out_);
        ASSERT_TRUE(result.ok()) << result.error;
        EXPECT_EQ(VerifierErrors(out_), std::vector<std::string>());
        DcmFileFormat file;
        ASSERT_TRUE(file.loadFile(OFFilename(out_.c_str())).good());
        OFString institution;
        OFString station;
        // The array form returns all values joined by backslashes, where findAndGetOFString would
        // give only the first. A text wrongly split into several values therefore shows in the
        // comparison.
        EXPECT_TRUE(file.getDataset()->findAndGetOFStringArray(DCM_InstitutionName, institution).good());
        EXPECT_TRUE(file.getDataset()->findAndGetOFStringArray(DCM_StationName, station).good());
        EXPECT_EQ(std::string(institution.c_str()), c.expectedInstitution);
        EXPECT_EQ(std::string(station.c_str()), c.expectedStation);
    }
}

TEST(StationName, IsTheHostNameCutTo16Characters) {
    char host[256] = {};
    // The buffer is zeroed and its last byte withheld from the call, so the name is terminated
    // even if it was cut to fit.
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    const std::string station = dicom::StationName();
    EXPECT_EQ(station, std::string(host).substr(0, 16));
}

TEST_F(StillObject, WhatCannotBeArchivedIsRefusedAndNothingIsLeft) {
    const std::string jpeg = ProgramJpeg(320, 240);
    std::string extended = jpeg;  // the same stream under an extended (not baseline) frame header
    // FF C0 marks a baseline frame header and FF C1 an extended one. Only the marker changes, so
    // the refusal must come from the kind of frame and not from broken data.
    const std::size_t frame = extended.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    extended[frame + 1] = '\xC1';
    struct Case {
        const char* what;
        std::string content;  // written to the capture's name; empty: no file at all
        std::string mentions;
    };
    // The two cut files differ in how far they get: half the file ends within the picture, 300
    // bytes end near the start. The last three layouts keep the chroma at full width (4:4:4,
    // 4:4:0) or quarter it (4:1:1), while the accepted ones halve it.
    const Case cases[] = {
        {"missing file", "", "cannot be read"},
        {"not a JPEG", "This is a text file, not a picture.\n", "not a JPEG"},
        {"truncated JPEG", jpeg.substr(0, jpeg.size() / 2), "damaged or cut short"},
        {"headers only", jpeg.substr(0, 300), "damaged or cut short"},
        {"extended frame", extended, "not a baseline JPEG"},
        // Colour layouts an endoscopic image has no photometric interpretation for.
        {"4:4:4", TurboJpeg(160, 120, TJSAMP_444), "not halved across"},
        {"4:4:0", TurboJpeg(160, 120, TJSAMP_440), "not halved across"},
        {"4:1:1", TurboJpeg(160, 120, TJSAMP_411), "not halved across"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous case's file, so that a case with empty content really has none.
        // Removing a file that is not there is no error.
        std::filesystem::remove(input_.capturePath);
        if (!c.content.empty()) {
            ASSERT_TRUE(WriteBytes(input_.capturePath, c.content));
        }
        const dicom::StillObjectResult result = dicom::WriteStillObject(input_, out_);
        EXPECT_FALSE(result.ok());
        // The message has to name the file as well as the reason, so that a user can tell which
        // still was refused.
        EXPECT_NE(result.error.find(input_.capturePath), std::string::npos) << result.error;
        EXPECT_NE(result.error.find(c.mentions), std::string::npos) << result.error;
        ExpectNothingAtTarget();
    }
}

TEST_F(StillObject, AFileTooLargeForAStillIsRefusedUnread) {
    // A sparse file of 256 MiB and one byte: no disk space, and not read.
    ASSERT_TRUE(WriteBytes(input_.capturePath, ProgramJpeg(64, 48)));
    // The file still begins with a valid JPEG and is only extended with zeros to 268,435,457
    // bytes, so its start gives no other ground for refusal.
    std::filesystem::resize_file(input_.capturePath, (1u << 28) + 1);
    const dicom::StillObjectResult result = dicom::WriteStillObject(input_, out_);
    EXPECT_NE(result.error.find("The still " + input_.capturePath + " is too large"), std::string::npos)
        << result.error;
    ExpectNothingAtTarget();
}

TEST_F(StillObject, NamesThatAreNoStillsAndBadUidsAreRefused) {
    const std::string jpeg = ProgramJpeg(64, 48);
    const std::string folder = save_.path() + "2024/";
    // A recording, an upper-case extension, a name without ID and time, and a temporary name with
    // year + 100 (2124). The upper-case one shows that this check is stricter than
    // IdentityOfCapture, which accepts .JPG.
    for (const std::string& name :
         {folder + "0000123420240615103045.wmv", folder + "0000123420240615103045.JPG",
          folder + "picture.jpg", folder + "0000123421240615103045.jpg"}) {
        SCOPED_TRACE(name);
        // Each name gets a real JPEG, so the name is the only thing wrong with it.
        ASSERT_TRUE(WriteBytes(name, jpeg));
        // Works on a copy, so input_ keeps its valid path and UIDs for the next case and for the
        // UID checks below.
        dicom::StillObjectInput input = input_;
        input.capturePath = name;
        const dicom::StillObjectResult result = dicom::WriteStillObject(input, out_);
        EXPECT_NE(result.error.find("Not the name of a still capture: " + name), std::string::npos)
            << result.error;
        ExpectNothingAtTarget();
    }
    ASSERT_TRUE(WriteBytes(input_.capturePath, jpeg));
    // An empty UID, one with a leading zero in a component, and one of 5 + 61 = 66 characters
    // where 64 are allowed.
    for (const std::string& uid : {std::string(), std::string("1.2.03"), "2.25." + std::string(61, '1')}) {
        SCOPED_TRACE(uid);
        dicom::StillObjectInput input = input_;
        input.seriesUid = uid;
        const dicom::StillObjectResult result = dicom::WriteStillObject(input, out_);
        EXPECT_NE(result.error.find("Not a valid UID"), std::string::npos) << result.error;
        ExpectNothingAtTarget();
    }
}

TEST_F(StillObject, AFailedWriteNamesThePathAndLeavesNothing) {
    ASSERT_TRUE(WriteBytes(input_.capturePath, ProgramJpeg(64, 48)));
    // The target's folder is not there.
    out_ = save_.path() + "no-such-folder/out.dcm";
    dicom::StillObjectResult result = dicom::WriteStillObject(input_, out_);
    // The message has to name the target here, not the capture, because it is the writing that
    // failed.
    EXPECT_NE(result.error.find(out_), std::string::npos) << result.error;
    ExpectNothingAtTarget();
    // A folder stands at the target: the rename over it fails, and the temporary file goes.
    out_ = save_.path() + "taken.dcm";
    ASSERT_EQ(::mkdir(out_.c_str(), 0755), 0);
    result = dicom::WriteStillObject(input_, out_);
    EXPECT_NE(result.error.find(out_), std::string::npos) << result.error;
    // ExpectNothingAtTarget cannot serve here, since the folder itself stands at out_ and has to
    // survive. Only the partial file must be gone.
    EXPECT_TRUE(std::filesystem::is_directory(out_));
    EXPECT_FALSE(std::filesystem::exists(dicom::PartialDicomPath(out_)));
}

}  // namespace
