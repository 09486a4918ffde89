/*
 * Compacts argv in place while collecting the option values, and matches source paths by their
 * tail so a bare name finds its file.
 */
#include "runner/file_option.h"

#include <cstring>

namespace vistrel_test {

std::vector<std::string> TakeFileOptions(int& argc, char** argv) {
    static constexpr char kOption[] = "--file=";
    std::vector<std::string> files;
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        // sizeof counts the terminator: 8 - 1 = 7 characters are compared, then skipped.
        if (i > 0 && std::strncmp(argv[i], kOption, sizeof kOption - 1) == 0) {
            files.emplace_back(argv[i] + sizeof kOption - 1);
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    return files;
}

bool IsSourceFile(std::string_view path, std::string_view name) {
    if (name.empty() || path.size() < name.size()) return false;
    if (path.substr(path.size() - name.size()) != name) return false;
    // A longer path needs '/' just before the name, so xtest_a.cpp is not test_a.cpp.
    return path.size() == name.size() || path[path.size() - name.size() - 1] == '/';
}

bool IsSourceFileOf(std::string_view path, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        if (IsSourceFile(path, name)) return true;
    }
    return false;
}

}  // namespace vistrel_test
