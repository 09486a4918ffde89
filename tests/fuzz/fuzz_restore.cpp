// A restore of the period 2024 from a backup year folder of any names and any kinds of entry (files whole,
// cut off or of other content, links to a file or a folder outside, dangling links, folders): only regular
// files with capture names of the period come back, each exactly as on the medium; the data file gains one
// line for each and nothing else; the remote list holds capture names only; every failure is one line;
// nothing is written through a link and nothing outside the save and data folders changes.
//
// Input: entries separated by NUL bytes; the first byte of an entry chooses its kind, the rest is its name
// ('/' becomes '_'; names the file system refuses are left out).
#include <sys/stat.h>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "storage/backup.h"
#include "storage/capture_names.h"
#include "storage/file_index.h"

namespace {

namespace fs = std::filesystem;

const std::string kJpeg = std::string("\xFF\xD8\xFF\xE0", 4) + "a still's bytes" + std::string("\xFF\xD9", 2);

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    FUZZ_CHECK(start == text.size());  // every line ends with its newline
    return lines;
}

// Makes one entry; false when the file system refuses the name.
bool Make(const std::string& path, unsigned kind, const std::string& outside) {
    std::error_code error;
    switch (kind % 7) {
        case 0:
        case 1:
        case 2: {
            const std::string bytes = kind % 7 == 0 ? kJpeg : kind % 7 == 1 ? kJpeg.substr(0, 7) : "text";
            std::ofstream out(path, std::ios::binary);
            out << bytes;
            return static_cast<bool>(out);
        }
        case 3:
            fs::create_symlink(outside + "secret.jpg", path, error);
            break;
        case 4:
            fs::create_directory_symlink(outside, path, error);
            break;
        case 5:
            fs::create_symlink(outside + "gone.jpg", path, error);
            break;
        default:
            fs::create_directory(path, error);
            break;
    }
    return !error;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string root = FuzzFolder::Path();
    std::error_code ignored;
    for (const char* folder : {"save", "backup", "data", "outside"}) fs::remove_all(root + folder, ignored);
    const std::string save = root + "save/", backup = root + "backup", dataFolder = root + "data/",
                      outside = root + "outside/";
    for (const std::string& folder : {save, backup + "/2024/", dataFolder, outside + "inner/"})
        FUZZ_CHECK(fs::create_directories(folder));
    WriteFuzzFile(outside + "secret.jpg", kJpeg.data(), kJpeg.size());

    // The backup's entries, and what each one is on the medium.
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, bool> regular;  // name -> a regular file
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\0', start + 1);
        if (end == std::string::npos) end = text.size();
        std::string name = text.substr(start + 1, end - start - 1);
        const unsigned kind = static_cast<unsigned char>(text[start]);
        start = end + 1;
        for (char& c : name)
            if (c == '/') c = '_';
        if (name.empty() || name == "." || name == ".." || regular.count(name) != 0) continue;
        if (!Make(backup + "/2024/" + name, kind, outside)) continue;
        struct stat status {};
        FUZZ_CHECK(::lstat((backup + "/2024/" + name).c_str(), &status) == 0);
        regular[name] = S_ISREG(status.st_mode);
    }

    const std::string dataFile = dataFolder + "Vistrel_data.txt";
    WriteFuzzFile(dataFile, "", 0);
    storage::FileIndex index(dataFile, save);
    storage::TransferJob job;
    job.saveFolder = save;
    job.backupFolder = backup;
    job.dataFolder = dataFolder;
    job.dateFilter = "2024";
    job.dataLines = [] { return std::vector<std::string>{}; };
    job.fileCapture = [&](const std::string& full) { return index.AppendCapture(full, 0); };
    storage::TransferState state;
    storage::RestoreWorker(job, state);
    FUZZ_CHECK(state.WorkerDone);

    // Exactly the regular files with capture names of the period came back, as they are on the medium.
    int restored = 0;
    for (const auto& [name, isFile] : regular) {
        const bool wanted = isFile && storage::ParseCaptureName("2024/" + name).has_value() &&
                            storage::MatchesPeriod(name, "2024");
        const std::string local = save + "2024/" + name;
        struct stat status {};
        const bool here = ::lstat(local.c_str(), &status) == 0;
        FUZZ_CHECK(here == wanted);
        if (!here) continue;
        FUZZ_CHECK(S_ISREG(status.st_mode));
        FUZZ_CHECK(Read(local) == Read(backup + "/2024/" + name));
        ++restored;
    }
    FUZZ_CHECK(state.CopyCount == restored);
    FUZZ_CHECK(state.AllCount == restored);
    FUZZ_CHECK(state.DamagedCount <= restored);
    const std::vector<std::string> failures = state.Failures();
    FUZZ_CHECK(static_cast<int>(failures.size()) == state.FailCount);
    for (const std::string& failure : failures) FUZZ_CHECK(failure.find('\n') == std::string::npos);

    // The data file gained one line per restored capture, in the form it lists captures, and nothing else;
    // the remote list holds capture names only.
    std::vector<std::string> listed = LinesOf(Read(dataFile));
    std::vector<std::string> expected;
    for (const auto& [name, isFile] : regular)
        if (fs::is_regular_file(fs::symlink_status(save + "2024/" + name)))
            expected.push_back(storage::RelativePathOf(save + "2024/" + name));
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    FUZZ_CHECK(listed == expected);
    for (const std::string& line : LinesOf(Read(dataFolder + storage::kRemoteListName)))
        FUZZ_CHECK(storage::ParseCaptureName(line).has_value());

    // No link below the save folder, and the outside as it was.
    for (const auto& entry : fs::recursive_directory_iterator(save)) FUZZ_CHECK(!entry.is_symlink());
    FUZZ_CHECK(Read(outside + "secret.jpg") == kJpeg);
    int outsideEntries = 0;
    for (const auto& entry : fs::recursive_directory_iterator(outside)) {
        (void)entry;
        ++outsideEntries;
    }
    FUZZ_CHECK(outsideEntries == 2);  // secret.jpg and inner/
    return 0;
}
