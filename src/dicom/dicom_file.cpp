#include "dicom/dicom_file.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <dcmtk/dcmdata/dcostrmb.h>

#include "storage/file_io.h"
#include "storage/fresh_file.h"

namespace dicom {
namespace {

// The file's bytes as DCMTK encodes them, or the reason it could not.
std::string Encode(DcmFileFormat& file, E_TransferSyntax transferSyntax, std::string& bytes) {
    std::vector<char> buffer(1 << 20);
    DcmOutputBufferStream stream(buffer.data(), static_cast<offile_off_t>(buffer.size()));
    file.transferInit();
    OFCondition status;
    for (;;) {
        status = file.write(stream, transferSyntax, EET_ExplicitLength, nullptr, EGL_recalcGL, EPD_noChange,
                            0, 0, 0, EWM_createNewMeta);
        void* data = nullptr;
        offile_off_t length = 0;
        stream.flushBuffer(data, length);
        bytes.append(static_cast<const char*>(data), static_cast<std::size_t>(length));
        if (status != EC_StreamNotifyClient) break;
    }
    file.transferEnd();
    return status.good() ? std::string() : std::string(status.text());
}

}  // namespace

std::string PartialDicomPath(const std::string& path) {
    return path + ".partial";
}

std::string SaveDicomFile(DcmFileFormat& file, E_TransferSyntax transferSyntax, const std::string& path) {
    std::string bytes;
    const std::string encodeError = Encode(file, transferSyntax, bytes);
    if (!encodeError.empty()) return "The DICOM object for " + path + " could not be encoded: " + encodeError;
    const std::string partial = PartialDicomPath(path);
    const int fd = storage::CreateFreshFile(partial);
    if (fd < 0) return "Could not create " + partial + ": " + std::strerror(errno);
    const bool written = storage::WriteAll(fd, bytes.data(), bytes.size());
    if (!storage::CommitPartial(fd, written, partial, path)) return "Could not write " + path + ".";
    return {};
}

}  // namespace dicom
