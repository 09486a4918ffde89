/*
 * Maps FFmpeg's shared libraries once, on the first function lookup or on AvLibraryPreload's
 * thread, and finds their functions by name, ending the program when a library or function is
 * missing.
 */
#include "media/av_library.h"

#include <dlfcn.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <mutex>

extern "C" {
#include <libavcodec/version.h>
#include <libavformat/version.h>
#include <libavutil/version.h>
#include <libswscale/version.h>
}

namespace media {

namespace {

// In the order AvLibrary numbers them, each after the ones it depends on.
constexpr std::array<const char*, 4> kFileNames = {
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
};

// Indexed by AvLibrary and never closed, so the addresses AvFunction keeps stay valid.
std::array<void*, 4> g_handles{};

[[noreturn]] void CannotLoad(const char* what) {
    std::fprintf(stderr, "vistrel: %s\n", what);
    std::abort();
}

}  // namespace

void LoadAvLibraries() {
    static std::once_flag once;
    // A thread that arrives while another is loading waits here, so AvSymbol can read g_handles
    // afterwards without a lock.
    std::call_once(once, [] {
        for (std::size_t i = 0; i < kFileNames.size(); ++i) {
            // RTLD_NOW makes an unresolved function fail here and not in the middle of a later
            // call.
            g_handles[i] = dlopen(kFileNames[i], RTLD_NOW | RTLD_LOCAL);
            if (g_handles[i] == nullptr) CannotLoad(dlerror());
        }
    });
}

void* AvSymbol(AvLibrary library, const char* name) {
    LoadAvLibraries();
    void* symbol = dlsym(g_handles[static_cast<std::size_t>(library)], name);
    if (symbol == nullptr) CannotLoad(dlerror());
    return symbol;
}

AvLibraryPreload::AvLibraryPreload() : m_thread(LoadAvLibraries) {}

AvLibraryPreload::~AvLibraryPreload() {
    m_thread.join();
}

}  // namespace media
