#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// Helpers shared by the fuzz targets. A target may write only inside its own temporary folder.

// A broken rule ends the run with a message: libFuzzer then saves the input, and the corpus replay fails.
#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (false)

// One fresh folder below the system's temporary folder for the whole run, removed at exit.
class FuzzFolder {
public:
    static const std::string& Path() {
        static FuzzFolder folder;
        return folder.m_path;
    }

private:
    FuzzFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vistrel-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        m_path = pattern + "/";
    }
    ~FuzzFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::string m_path;
};

inline void WriteFuzzFile(const std::string& path, const char* data, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(file != nullptr);
    FUZZ_CHECK(size == 0 || std::fwrite(data, 1, size, file) == size);
    FUZZ_CHECK(std::fclose(file) == 0);
}
