#include "runner/file_option.h"

#include <cstring>

namespace vistrel_test {

std::string TakeFileOption(int& argc, char** argv) {
    static constexpr char kOption[] = "--file=";
    std::string file;
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strncmp(argv[i], kOption, sizeof kOption - 1) == 0) {
            file = argv[i] + sizeof kOption - 1;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    return file;
}

bool IsSourceFile(std::string_view path, std::string_view name) {
    if (name.empty() || path.size() < name.size()) return false;
    if (path.substr(path.size() - name.size()) != name) return false;
    return path.size() == name.size() || path[path.size() - name.size() - 1] == '/';
}

}  // namespace vistrel_test
