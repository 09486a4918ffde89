#include "dicom/still_object.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <vector>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcvrui.h>

#include "dicom/capture_identity.h"
#include "dicom/dicom_dates.h"
#include "dicom/dicom_file.h"
#include "dicom/jpeg_header.h"
#include "storage/file_io.h"

namespace dicom {
namespace {

// The longest start of the UTF-8 `text` that fits in `bytes` bytes, never cutting a character in two: the
// archives count a text's length in bytes.
std::string FirstBytes(const std::string& text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;  // inside a character
    return text.substr(0, end);
}

// A text for an attribute of one value: a backslash would split it in two values, and control characters
// have no place in it, so they become '/' and spaces. At most `bytes` bytes are kept.
std::string SingleValue(const std::string& text, std::size_t bytes) {
    std::string value = FirstBytes(text, bytes);
    for (char& c : value) {
        if (c == '\\') c = '/';
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    }
    return value;
}

// The largest still read whole into memory: far above any camera's JPEG.
constexpr long long kMaxStillBytes = 1LL << 28;

bool IsAscii(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

bool IsUid(const std::string& uid) {
    return !uid.empty() && DcmUniqueIdentifier::checkStringValue(OFString(uid.c_str()), "1").good();
}

// Collects the first failure of a run of DCMTK calls.
class Filler {
public:
    explicit Filler(DcmDataset& dataset) : dataset_(dataset) {}

    void Text(const DcmTagKey& tag, const std::string& value) {
        Keep(dataset_.putAndInsertOFStringArray(tag, OFString(value.data(), value.size())), tag);
    }
    void Number(const DcmTagKey& tag, Uint16 value) { Keep(dataset_.putAndInsertUint16(tag, value), tag); }
    void EmptySequence(const DcmTagKey& tag) { Keep(dataset_.insertEmptyElement(tag), tag); }
    void Insert(DcmElement* element) { Keep(dataset_.insert(element, true), element->getTag()); }

    const std::string& error() const { return error_; }

private:
    void Keep(const OFCondition& status, const DcmTagKey& tag) {
        if (status.good() || !error_.empty()) return;
        error_ = std::string(tag.toString().c_str()) + ": " + status.text();
    }

    DcmDataset& dataset_;
    std::string error_;
};

std::string CompressionRatio(const JpegPicture& picture, std::size_t jpegBytes) {
    const double raw = static_cast<double>(picture.width) * picture.height * picture.samplesPerPixel;
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", raw / static_cast<double>(jpegBytes));
    return text;
}

}  // namespace

std::string StationName() {
    char host[HOST_NAME_MAX + 1] = {};
    if (::gethostname(host, sizeof host - 1) != 0) return {};
    return FirstBytes(host, 16);
}

StillObjectResult WriteStillObject(const StillObjectInput& input, const std::string& outPath) {
    const std::string& path = input.capturePath;
    const std::optional<CaptureIdentity> identity = IdentityOfCapture(path);
    // Stills are ".jpg", as the program names them; a ".JPG" copied in is listed but is no still.
    const bool still = path.size() > 4 && path.compare(path.size() - 4, 4, ".jpg") == 0;
    if (!identity || !still) return {"Not the name of a still capture: " + path};
    for (const std::string* uid : {&input.studyUid, &input.seriesUid, &input.instanceUid})
        if (!IsUid(*uid)) return {"Not a valid UID for the object of " + path + ": \"" + *uid + "\""};

    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && status.st_size > kMaxStillBytes)
        return {"The still " + path + " is too large for a DICOM image."};
    std::string jpeg;
    if (storage::ReadExistingFile(path, jpeg) != storage::ReadStatus::kRead)
        return {"The still " + path + " cannot be read."};
    const JpegPictureResult read = ReadBaselineJpeg(jpeg);
    if (!read.picture) return {"The still " + path + " cannot be archived: " + read.error + "."};
    const JpegPicture& picture = *read.picture;
    if (picture.width > 0xFFFF || picture.height > 0xFFFF || jpeg.size() >= 0xFFFFFFF0u)
        return {"The still " + path + " is too large for a DICOM image."};

    const Equipment& equipment = input.equipment;
    const std::string institution = SingleValue(equipment.institutionName, 64);
    const std::string station = SingleValue(equipment.stationName, 16);
    const std::string model = SingleValue(equipment.modelName, 64);
    const std::string software = SingleValue(equipment.softwareVersions, 64);

    DcmFileFormat file;
    DcmDataset& dataset = *file.getDataset();
    Filler fill(dataset);
    const CaptureIdentity& who = *identity;

    // SOP Common
    fill.Text(DCM_SOPClassUID, kVlEndoscopicImageStorage);
    fill.Text(DCM_SOPInstanceUID, input.instanceUid);
    if (!IsAscii(institution) || !IsAscii(station) || !IsAscii(model) || !IsAscii(software))
        fill.Text(DCM_SpecificCharacterSet, "ISO_IR 192");
    // Patient: the program knows the ID only.
    fill.Text(DCM_PatientName, "");
    fill.Text(DCM_PatientID, who.patientId);
    fill.Text(DCM_PatientBirthDate, "");
    fill.Text(DCM_PatientSex, "");
    // General Study: the patient's examination day.
    fill.Text(DCM_StudyInstanceUID, input.studyUid);
    fill.Text(DCM_StudyDate, DicomDate(input.examinationStart));
    fill.Text(DCM_StudyTime, DicomTime(input.examinationStart));
    fill.Text(DCM_ReferringPhysicianName, "");
    fill.Text(DCM_StudyID, "");
    fill.Text(DCM_AccessionNumber, "");
    // General Series: the examination.
    fill.Text(DCM_Modality, "ES");
    fill.Text(DCM_SeriesInstanceUID, input.seriesUid);
    fill.Text(DCM_SeriesNumber, std::to_string(input.seriesNumber));
    fill.Text(DCM_Laterality, "");  // which ear or side, when a paired part was examined: not known here
    fill.Text(DCM_SeriesDate, DicomDate(input.examinationStart));
    fill.Text(DCM_SeriesTime, DicomTime(input.examinationStart));
    // General Equipment
    fill.Text(DCM_Manufacturer, "Vistrel");
    fill.Text(DCM_InstitutionName, institution);
    fill.Text(DCM_StationName, station);
    fill.Text(DCM_ManufacturerModelName, model);
    fill.Text(DCM_SoftwareVersions, software);
    // General Image and VL Image: the capture's moment.
    fill.Text(DCM_InstanceNumber, std::to_string(input.instanceNumber));
    fill.Text(DCM_PatientOrientation, "");
    fill.Text(DCM_ContentDate, DicomDate(who.time));
    fill.Text(DCM_ContentTime, DicomTime(who.time));
    fill.Text(DCM_AcquisitionDate, DicomDate(who.time));
    fill.Text(DCM_AcquisitionTime, DicomTime(who.time));
    fill.Text(DCM_AcquisitionDateTime, DicomDateTime(who.time));
    fill.Text(DCM_ImageType, "ORIGINAL\\PRIMARY");
    fill.Text(DCM_LossyImageCompression, "01");
    fill.Text(DCM_LossyImageCompressionRatio, CompressionRatio(picture, jpeg.size()));
    fill.Text(DCM_LossyImageCompressionMethod, "ISO_10918_1");
    // Acquisition Context: nothing is known about it.
    fill.EmptySequence(DCM_AcquisitionContextSequence);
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
    fragments->insert(new DcmPixelItem(DcmTag(DCM_Item, EVR_OB)));
    DcmPixelItem* fragment = new DcmPixelItem(DcmTag(DCM_Item, EVR_OB));
    fragments->insert(fragment);
    const OFCondition stored = fragment->putUint8Array(reinterpret_cast<const Uint8*>(jpeg.data()),
                                                       static_cast<unsigned long>(jpeg.size()));
    DcmPixelData* pixelData = new DcmPixelData(DCM_PixelData);
    pixelData->putOriginalRepresentation(EXS_JPEGProcess1, nullptr, fragments);
    fill.Insert(pixelData);
    if (stored.bad())
        return {"The still " + path + " could not be put into its DICOM object: " + stored.text()};
    if (!fill.error().empty())
        return {"The DICOM object of " + path + " could not be filled in (" + fill.error() + ")."};

    return {SaveDicomFile(file, EXS_JPEGProcess1, outPath)};
}

}  // namespace dicom
