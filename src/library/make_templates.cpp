// vistrel_make_templates FOLDER: writes the print templates the package installs (4pics.xlsx, 2pics.xlsx,
// 2pics_upper.xlsx) into FOLDER, replacing what is there.
#include <cstdio>
#include <string>

#include "library/print_templates.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vistrel_make_templates FOLDER\n");
        return 2;
    }
    std::string folder = argv[1];
    if (!folder.empty() && folder.back() != '/') folder += '/';
    for (library::PrintLayout layout :
         {library::PrintLayout::kAllFour, library::PrintLayout::kLeftTwo, library::PrintLayout::kUpperTwo}) {
        const std::string path = folder + library::FilesOf(layout).workbook;
        const std::string failure = library::WritePrintTemplate(layout, path);
        if (!failure.empty()) {
            std::fprintf(stderr, "vistrel_make_templates: %s\n", failure.c_str());
            return 1;
        }
    }
    return 0;
}
