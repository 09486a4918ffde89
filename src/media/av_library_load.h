#pragma once

#include <thread>

namespace media {

// Maps FFmpeg's libraries (once; every later call returns at once). A library that cannot be loaded ends the
// program with a message on the terminal, as the dynamic loader would have at start-up.
void LoadAvLibraries();

// Loads the libraries on a thread of its own, so the first frame does not wait for them; joined at the end.
class AvLibraryPreload {
public:
    AvLibraryPreload();
    ~AvLibraryPreload();
    AvLibraryPreload(const AvLibraryPreload&) = delete;
    AvLibraryPreload& operator=(const AvLibraryPreload&) = delete;

private:
    std::thread m_thread;
};

}  // namespace media
