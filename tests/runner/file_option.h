#pragma once
#include <string>
#include <string_view>

namespace vistrel_test {

// The value of a --file=NAME argument, which is taken out of argv; empty when there is none.
std::string TakeFileOption(int& argc, char** argv);

// Whether a source path as the compiler saw it (absolute or relative) names the file `name`.
bool IsSourceFile(std::string_view path, std::string_view name);

}  // namespace vistrel_test
