#include "storage/capture_content.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

namespace storage {

namespace {

enum class Kind { kStill, kAsf, kAvi, kOther };

Kind KindOf(std::string_view path) {
    if (path.size() < 4) return Kind::kOther;
    const std::string_view extension = path.substr(path.size() - 4);
    if (extension == ".jpg" || extension == ".JPG") return Kind::kStill;
    if (extension == ".wmv" || extension == ".WMV") return Kind::kAsf;
    if (extension == ".avi" || extension == ".AVI") return Kind::kAvi;
    return Kind::kOther;
}

// Reads exactly size bytes at offset; false on a short read or an error.
bool ReadAt(int fd, unsigned char* out, std::size_t size, off_t offset) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, out + done, size - done, offset + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// Start-of-image at the front; end-of-image at the back once trailing zero bytes are passed over. Inside
// the compressed data every 0xFF byte is followed by 0x00, so a file cut off there never ends in FF D9.
bool StillLooksWhole(int fd, off_t size) {
    if (size < 4) return false;
    std::array<unsigned char, 2> head{};
    if (!ReadAt(fd, head.data(), head.size(), 0) || head[0] != 0xFF || head[1] != 0xD8) return false;
    constexpr off_t kTail = 4096;
    const off_t tailStart = std::max<off_t>(2, size - kTail);
    std::vector<unsigned char> tail(static_cast<std::size_t>(size - tailStart));
    if (!ReadAt(fd, tail.data(), tail.size(), tailStart)) return false;
    std::size_t end = tail.size();
    while (end > 0 && tail[end - 1] == 0x00) --end;
    return end >= 2 && tail[end - 2] == 0xFF && tail[end - 1] == 0xD9;
}

bool AsfLooksWhole(int fd) {
    // The ASF header object's GUID, 75B22630-668E-11CF-A6D9-00AA0062CE6C, as stored.
    static constexpr std::array<unsigned char, 16> kHeader = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                                              0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
    std::array<unsigned char, 16> head{};
    return ReadAt(fd, head.data(), head.size(), 0) && head == kHeader;
}

bool AviLooksWhole(int fd) {
    std::array<unsigned char, 12> head{};
    return ReadAt(fd, head.data(), head.size(), 0) && std::memcmp(head.data(), "RIFF", 4) == 0 &&
           std::memcmp(head.data() + 8, "AVI ", 4) == 0;
}

}  // namespace

bool CaptureContentLooksWhole(const std::string& path) {
    const Kind kind = KindOf(path);
    if (kind == Kind::kOther) return true;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat status {};
    bool whole = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (whole) {
        switch (kind) {
            case Kind::kStill:
                whole = StillLooksWhole(fd, status.st_size);
                break;
            case Kind::kAsf:
                whole = AsfLooksWhole(fd);
                break;
            case Kind::kAvi:
                whole = AviLooksWhole(fd);
                break;
            case Kind::kOther:
                break;
        }
    }
    ::close(fd);
    return whole;
}

}  // namespace storage
