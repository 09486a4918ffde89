// The workbook made from any template file: whatever its bytes (no package at all, a broken one, parts that
// declare gigabytes, a part that inflates a thousandfold), the print either makes the workbook or refuses
// with a reason. It never ends the program, never leaves its partial file, never touches the template.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/fuzz_support.h"
#include "library/print_workbook.h"

namespace {

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string folder = FuzzFolder::Path();
    const std::string templatePath = folder + "4pics.xlsx";
    const std::string picture = folder + "4pics.jpg";
    const std::string workbook = folder + "4pics-20240615-103045.xlsx";
    static const bool pictureWritten = [&picture] {
        // Embedded as it is: the workbook never decodes the picture.
        const std::string jpeg = "\xff\xd8\xff\xe0 composite \xff\xd9";
        WriteFuzzFile(picture, jpeg.data(), jpeg.size());
        return true;
    }();
    FUZZ_CHECK(pictureWritten);
    WriteFuzzFile(templatePath, reinterpret_cast<const char*>(data), size);

    const library::WorkbookOutcome made =
        library::WriteWorkbookWithPicture(templatePath, picture, {10, 10, 322.5, 242.5}, workbook);

    std::error_code ec;
    FUZZ_CHECK(made.ok == made.error.empty());
    FUZZ_CHECK(std::filesystem::exists(workbook, ec) == made.ok);
    FUZZ_CHECK(!std::filesystem::exists(workbook + ".part", ec));
    FUZZ_CHECK(Bytes(templatePath) == std::string(reinterpret_cast<const char*>(data), size));
    std::filesystem::remove(workbook, ec);
    return 0;
}
