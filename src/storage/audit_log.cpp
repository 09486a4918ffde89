#include "storage/audit_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <ctime>

#include "storage/capture_clock.h"
#include "storage/capture_names.h"
#include "storage/file_io.h"

namespace storage {

namespace {

void AppendField(std::string& line, std::string_view field) {
    if (field.empty()) {
        line += '-';
        return;
    }
    for (const char c : field) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            line += escaped;
        } else {
            line += c;
        }
    }
}

void AppendId(std::string& line, std::optional<int> id) {
    if (!id) {
        line += '-';
        return;
    }
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08d", *id);
    line += digits;
}

}  // namespace

AuditedCapture AuditedCaptureOf(std::string_view fullPath) {
    // The year folder and the name are the last two parts of the path; counting characters from the end
    // would cut into the save folder for the shorter names of older captures.
    const std::size_t nameSlash = fullPath.rfind('/');
    const std::size_t folderSlash = nameSlash == std::string_view::npos || nameSlash == 0
                                        ? std::string_view::npos
                                        : fullPath.rfind('/', nameSlash - 1);
    AuditedCapture capture;
    capture.relativePath =
        std::string(folderSlash == std::string_view::npos ? fullPath : fullPath.substr(folderSlash + 1));
    if (const std::optional<CaptureName> name = ParseCaptureName(capture.relativePath)) capture.id = name->id;
    return capture;
}

AuditLog::AuditLog(std::string dataFolder) : m_path(std::move(dataFolder)) {
    if (!m_path.empty() && m_path.back() != '/') m_path += '/';
    m_path += "Vistrel_audit.log";
}

std::string AuditLog::Path() const {
    return m_path;
}

bool AuditLog::Append(std::string_view action, std::string_view oldRelative, std::string_view newRelative,
                      std::optional<int> oldId, std::optional<int> newId, std::string_view note) {
    const CaptureTime now = LocalCaptureTime(std::time(nullptr));
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", now.year, now.month, now.day,
                  now.hour, now.minute, now.second);
    std::string line = stamp;
    line += '\t';
    AppendField(line, action);
    line += '\t';
    AppendField(line, oldRelative);
    line += '\t';
    AppendField(line, newRelative);
    line += '\t';
    AppendId(line, oldId);
    line += '\t';
    AppendId(line, newId);
    if (!note.empty()) {
        line += '\t';
        AppendField(line, note);
    }
    line += '\n';

    // Never through a link planted at the log's name: the line would land in another file.
    const int fd = ::open(m_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    struct stat before {};
    const bool sized = ::fstat(fd, &before) == 0;
    bool ok = WriteAll(fd, line.data(), line.size());
    // A full disk must not leave half a line that the next one would be glued to. The append has failed
    // whether or not the cut succeeds.
    if (!ok && sized && ::ftruncate(fd, before.st_size) != 0) ok = false;
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    return ok;
}

}  // namespace storage
