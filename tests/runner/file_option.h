#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vistrel_test {

// The values of the --file=NAME arguments (a test made of several files names each), which are taken out of
// argv; empty when there are none.
std::vector<std::string> TakeFileOptions(int& argc, char** argv);

// Whether a source path as the compiler saw it (absolute or relative) names the file `name`.
bool IsSourceFile(std::string_view path, std::string_view name);

// Whether it names one of `names`.
bool IsSourceFileOf(std::string_view path, const std::vector<std::string>& names);

}  // namespace vistrel_test
