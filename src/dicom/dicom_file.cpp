#include "dicom/dicom_file.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <dcmtk/dcmdata/dcostrmb.h>

#include "storage/file_io.h"
#include "storage/fresh_file.h"

namespace dicom {
namespace {

// Encodes `file` through a buffer of 1 MB, each full buffer written to `fd` at once, so a large object
// (a recording's) is never held twice in memory. Empty on success, else why it failed; `written` tells
// whether every write succeeded.
std::string Encode(DcmFileFormat& file, E_TransferSyntax transferSyntax, int fd, bool& written) {
    std::vector<char> buffer(1 << 20);
    DcmOutputBufferStream stream(buffer.data(), static_cast<offile_off_t>(buffer.size()));
    file.transferInit();
    OFCondition status;
    written = true;
    for (;;) {
        status = file.write(stream, transferSyntax, EET_ExplicitLength, nullptr, EGL_recalcGL, EPD_noChange,
                            0, 0, 0, EWM_createNewMeta);
        void* data = nullptr;
        offile_off_t length = 0;
        stream.flushBuffer(data, length);
        written = written &&
                  storage::WriteAll(fd, static_cast<const char*>(data), static_cast<std::size_t>(length));
        if (status != EC_StreamNotifyClient || !written) break;
    }
    file.transferEnd();
    return status.good() || status == EC_StreamNotifyClient ? std::string() : std::string(status.text());
}

}  // namespace

std::string PartialDicomPath(const std::string& path) {
    return path + ".partial";
}

std::string SaveDicomFile(DcmFileFormat& file, E_TransferSyntax transferSyntax, const std::string& path) {
    const std::string partial = PartialDicomPath(path);
    const int fd = storage::CreateFreshFile(partial);
    if (fd < 0) return "Could not create " + partial + ": " + std::strerror(errno);
    bool written = false;
    const std::string encodeError = Encode(file, transferSyntax, fd, written);
    if (!storage::CommitPartial(fd, written && encodeError.empty(), partial, path)) {
        if (!encodeError.empty())
            return "The DICOM object for " + path + " could not be encoded: " + encodeError;
        return "Could not write " + path + ".";
    }
    return {};
}

}  // namespace dicom
