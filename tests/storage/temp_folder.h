#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// A fresh folder below the system's temporary folder, removed with everything in it at the end of a test.
// path() ends in '/', as every folder of the program does.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vistrel-storage-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) m_path = pattern + "/";
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

inline std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

#ifdef VISTREL_STORAGE_TEST_DATA
inline std::string TestDataPath(const std::string& name) {
    const char* root = std::getenv("VISTREL_TEST_DATA");
    return std::string(root != nullptr ? root : VISTREL_STORAGE_TEST_DATA) + "/" + name;
}
#endif
