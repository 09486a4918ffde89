/*
 * Turns the command line, or failing that the environment value, into the choice between real
 * cameras, a test pattern and a file path.
 */
#include "devices/camera_source_option.h"

namespace devices {

CameraSourceOption CameraSourceOption::FromText(std::string_view text) {
    CameraSourceOption option;
    if (text.empty()) return option;
    if (text == "pattern") {
        option.kind = Kind::kPattern;
        return option;
    }
    option.kind = Kind::kFile;
    option.path = std::string(text);
    return option;
}

CameraSourceOption CameraSourceOption::FromCommandLine(int argc, const char* const* argv,
                                                       const char* envValue) {
    constexpr std::string_view kFlag = "--camera-source";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i] ? argv[i] : "";
        if (arg == kFlag && i + 1 < argc && argv[i + 1]) return FromText(argv[i + 1]);
        // A bare flag at the end falls through to envValue, while --camera-source= hands on empty
        // text and picks the real cameras whatever envValue says.
        if (arg.size() > kFlag.size() && arg.substr(0, kFlag.size()) == kFlag && arg[kFlag.size()] == '=')
            return FromText(arg.substr(kFlag.size() + 1));
    }
    return FromText(envValue ? envValue : "");
}

}  // namespace devices
