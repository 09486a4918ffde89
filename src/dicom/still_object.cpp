/*
 * Wraps a still's JPEG bytes, without encoding them again, in a DICOM image object.
 * WriteStillObject checks the name and UIDs, then the file size, then lets ReadBaselineJpeg decode
 * the whole stream to learn the picture's layout, and fills the dataset from that. A failed check
 * returns its message before SaveDicomFile is called, the one step here that writes to the output
 * path.
 */
#include "dicom/still_object.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcsequen.h>

#include "dicom/capture_identity.h"
#include "dicom/dicom_file.h"
#include "dicom/jpeg_header.h"
#include "storage/file_io.h"

namespace dicom {
namespace {

// The largest still read whole into memory: far above any camera's JPEG.
constexpr long long kMaxStillBytes = 1LL << 28;

// The uncompressed size counts one byte per sample, as ReadBaselineJpeg accepts 8-bit data only,
// and three full samples per colour pixel even when the chroma is halved. 1920 x 1080 with 3
// samples is 6220800 bytes, so a JPEG of 500000 bytes gives "12.44". The product is made in
// double, so it cannot overflow an int.
std::string CompressionRatio(const JpegPicture& picture, std::size_t jpegBytes) {
    const double raw = static_cast<double>(picture.width) * picture.height * picture.samplesPerPixel;
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", raw / static_cast<double>(jpegBytes));
    return text;
}

}  // namespace

StillObjectResult WriteStillObject(const StillObjectInput& input, const std::string& outPath) {
    const std::string& path = input.capturePath;
    const std::optional<CaptureIdentity> identity = IdentityOfCapture(path);
    // Stills are ".jpg", as the program names them; a ".JPG" copied in is listed but is no still.
    const bool still = path.size() > 4 && path.compare(path.size() - 4, 4, ".jpg") == 0;
    if (!identity || !still) return {"Not the name of a still capture: " + path};
    if (std::string problem = UidProblem(input); !problem.empty()) return {problem};

    struct stat status {};
    // Tested before reading, so that an oversized file is not loaded. When stat itself fails, the
    // read below decides.
    if (::stat(path.c_str(), &status) == 0 && status.st_size > kMaxStillBytes)
        return {"The still " + path + " is too large for a DICOM image."};
    std::string jpeg;
    if (storage::ReadExistingFile(path, jpeg) != storage::ReadStatus::kRead)
        return {"The still " + path + " cannot be read."};
    const JpegPictureResult read = ReadBaselineJpeg(jpeg);
    if (!read.picture) return {"The still " + path + " cannot be archived: " + read.error + "."};
    const JpegPicture& picture = *read.picture;
    // Rows and Columns are 16-bit values: a width of 65536 would become 0 in the cast below.
    if (picture.width > 0xFFFF || picture.height > 0xFFFF || jpeg.size() >= 0xFFFFFFF0u)
        return {"The still " + path + " is too large for a DICOM image."};

    DcmFileFormat file;
    DcmDataset& dataset = *file.getDataset();
    AttributeFiller fill(dataset);
    FillCaptureAttributes(fill, kVlEndoscopicImageStorage, input, *identity);
    fill.Text(DCM_LossyImageCompression, "01");
    fill.Text(DCM_LossyImageCompressionRatio, CompressionRatio(picture, jpeg.size()));
    fill.Text(DCM_LossyImageCompressionMethod, "ISO_10918_1");
    // Image Pixel
    fill.Number(DCM_SamplesPerPixel, static_cast<Uint16>(picture.samplesPerPixel));
    fill.Text(DCM_PhotometricInterpretation, picture.photometricInterpretation);
    fill.Number(DCM_Rows, static_cast<Uint16>(picture.height));
    fill.Number(DCM_Columns, static_cast<Uint16>(picture.width));
    fill.Number(DCM_BitsAllocated, 8);
    fill.Number(DCM_BitsStored, 8);
    fill.Number(DCM_HighBit, 7);
    fill.Number(DCM_PixelRepresentation, 0);
    if (picture.samplesPerPixel > 1) fill.Number(DCM_PlanarConfiguration, 0);

    // The JPEG as one fragment after an empty offset table. A fragment has an even length: DCMTK writes one
    // zero byte after the end marker of a JPEG of odd length.
    DcmPixelSequence* fragments = new DcmPixelSequence(DcmTag(DCM_PixelSequenceTag));
    // The empty item has to go in first: insert appends, and the first item of a pixel sequence is
    // its offset table.
    fragments->insert(new DcmPixelItem(DcmTag(DCM_Item, EVR_OB)));
    DcmPixelItem* fragment = new DcmPixelItem(DcmTag(DCM_Item, EVR_OB));
    fragments->insert(fragment);
    const OFCondition stored = fragment->putUint8Array(reinterpret_cast<const Uint8*>(jpeg.data()),
                                                       static_cast<unsigned long>(jpeg.size()));
    DcmPixelData* pixelData = new DcmPixelData(DCM_PixelData);
    pixelData->putOriginalRepresentation(EXS_JPEGProcess1, nullptr, fragments);
    fill.Insert(pixelData);
    // Looked at only once the sequence belongs to pixelData and that has gone to fill.Insert, so
    // returning here leaves no loose pointer in this function.
    if (stored.bad())
        return {"The still " + path + " could not be put into its DICOM object: " + stored.text()};
    // The fill calls above are not checked one by one; a failure among them stops the object here,
    // before it is saved.
    if (!fill.error().empty())
        return {"The DICOM object of " + path + " could not be filled in (" + fill.error() + ")."};

    return {SaveDicomFile(file, EXS_JPEGProcess1, outPath)};
}

}  // namespace dicom
