/*
 * Picks the data folder by taking the first usable source and returning at once, with a trailing
 * slash added where missing; resolving creates nothing on disk.
 */
#include "platform/data_folder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "storage/private_folder.h"

namespace platform {
namespace {

std::string WithSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::string Absolute(const std::string& path) {
    std::error_code ec;
    auto absolute = std::filesystem::absolute(path, ec);
    // If the path cannot be made absolute, it is returned unchanged and may stay relative.
    return ec ? path : absolute.lexically_normal().string();
}

}  // namespace

std::string ResolveDataFolder(const std::string& option) {
    if (!option.empty()) return WithSlash(Absolute(option));
    if (std::string env = Env("VISTREL_DATA_DIR"); !env.empty()) return WithSlash(Absolute(env));
    // A relative XDG_DATA_HOME is skipped, as the XDG specification requires, and the choice falls
    // through to HOME.
    if (std::string xdg = Env("XDG_DATA_HOME"); !xdg.empty() && xdg.front() == '/')
        return WithSlash(xdg) + "vistrel/";
    if (std::string home = Env("HOME"); !home.empty()) return WithSlash(home) + ".local/share/vistrel/";
    return "/var/tmp/Quorvane/";
}

void CreateFolder(const std::string& path) {
    storage::CreatePrivateFolders(path);
}

}  // namespace platform
