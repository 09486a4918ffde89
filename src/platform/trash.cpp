/*
 * Moves a file to the trash by renaming it, not by copying, so the trash has to be on the file's
 * own file system. MoveFileToTrash compares device numbers to choose between the home trash and a
 * per-user folder at the top of the file's file system; MoveInto then reserves a name there and
 * renames. On failure the result is false and the file is still in its old place.
 */
#include "platform/trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

namespace platform {
namespace {

// A relative XDG_DATA_HOME is passed over like an unset one. An empty result means there is no
// home trash, and the caller goes on to the one at the top of the file system.
std::string HomeTrash() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/Trash";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/share/Trash";
    return {};
}

bool MakeFolders(const std::string& path) {
    // Every missing component is created private to the user, as trash folders must be.
    for (std::size_t at = 1; at <= path.size(); ++at) {
        // Starting at 1 skips the leading slash: "/a/b" makes "/a" at 2 and "/a/b" at 4.
        if (at != path.size() && path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    // mkdir reports EEXIST for a plain file as well, so the full path still has to prove to be a
    // folder.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DeviceOf(const std::string& path, dev_t& device) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    device = st.st_dev;
    return true;
}

std::string ParentOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return path.substr(0, slash);
}

// The top folder of the file system that holds the path: the last ancestor on the same device.
std::string TopFolderOf(const std::string& absolutePath, dev_t device) {
    // With a disk mounted at /media/usb, "/media/usb/x/f" starts at "/media/usb/x", climbs to
    // "/media/usb" and stops there, as "/media" is on another device.
    std::string top = ParentOf(absolutePath);
    while (top != "/") {
        dev_t parentDevice{};
        const std::string parent = ParentOf(top);
        if (!DeviceOf(parent, parentDevice) || parentDevice != device) break;
        top = parent;
    }
    return top;
}

std::string PercentEncoded(std::string_view path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Goes byte by byte, so a UTF-8 letter becomes several escapes; a space (0x20) becomes "%20".
    // Unsigned, because a negative char would index outside the hex digits.
    for (unsigned char c : path) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string DeletionDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

std::string AbsolutePath(const std::string& path) {
    if (!path.empty() && path.front() == '/') return path;
    char cwd[4096];
    // The empty result makes MoveFileToTrash refuse the file.
    if (::getcwd(cwd, sizeof cwd) == nullptr) return {};
    return std::string(cwd) + "/" + path;
}

// Reserves a free name in the trash by creating its info file exclusively, then renames the file in.
bool MoveInto(const std::string& trash, const std::string& absolutePath, const std::string& pathInInfo) {
    if (!MakeFolders(trash + "/files") || !MakeFolders(trash + "/info")) return false;
    const std::string base = absolutePath.substr(absolutePath.find_last_of('/') + 1);
    // Split at the first dot, so the number goes in front of the whole extension: a second
    // "scan.tar.gz" becomes "scan.2.tar.gz".
    const std::string dot = base.find('.') != std::string::npos ? base.substr(base.find('.')) : std::string();
    const std::string stem = base.substr(0, base.size() - dot.size());
    for (int n = 1; n < 10000; ++n) {
        const std::string name = n == 1 ? base : stem + "." + std::to_string(n) + dot;
        const std::string info = trash + "/info/" + name + ".trashinfo";
        const int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) {
            // Only a taken name is worth another number; other errors end the attempt.
            if (errno == EEXIST) continue;
            return false;
        }
        const std::string text =
            "[Trash Info]\nPath=" + PercentEncoded(pathInInfo) + "\nDeletionDate=" + DeletionDate() + "\n";
        const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::close(fd);
        // The file moves only after its info is fully written. If either step fails, the info file
        // is removed again, which frees the reserved name.
        if (written && ::rename(absolutePath.c_str(), (trash + "/files/" + name).c_str()) == 0) return true;
        ::unlink(info.c_str());
        return false;
    }
    return false;
}

}  // namespace

bool MoveFileToTrash(const std::string& path) {
    const std::string absolutePath = AbsolutePath(path);
    dev_t fileDevice{};
    struct stat st {};
    // lstat looks at a symbolic link itself, as rename does, so the link is trashed and not its
    // target, even when the target is gone.
    if (absolutePath.empty() || ::lstat(absolutePath.c_str(), &st) != 0) return false;
    fileDevice = st.st_dev;

    const std::string home = HomeTrash();
    if (!home.empty()) {
        // The home trash lives under the data folder of the user; create that far to learn its device.
        const std::string homeParent = ParentOf(home);
        dev_t homeDevice{};
        // rename can't cross file systems, hence the device check. Once the devices match, the
        // result of the home trash is final; the other trash isn't tried after it.
        if (MakeFolders(homeParent) && DeviceOf(homeParent, homeDevice) && homeDevice == fileDevice) {
            return MoveInto(home, absolutePath, absolutePath);
        }
    }
    // Another file system (a second disk, a USB drive): its own trash at its top, paths relative to it.
    const std::string top = TopFolderOf(absolutePath, fileDevice);
    const std::string trash = (top == "/" ? std::string() : top) + "/.Trash-" + std::to_string(::getuid());
    // With the top "/media/usb" (10 characters), "/media/usb/x/f" is cut at 11 and leaves "x/f".
    // The top "/" is itself the slash, so there only one character goes.
    const std::string relative = absolutePath.substr(top == "/" ? 1 : top.size() + 1);
    return MoveInto(trash, absolutePath, relative);
}

}  // namespace platform
