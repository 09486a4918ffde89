/*
 * Derives the save dialog's proposal from the text of the path alone, without opening the file.
 * The name is cut to 49 bytes before its extension is looked for, so the shortened name decides
 * both the kind of save and the suffix.
 */
#include "playback/save_as_plan.h"

namespace playback {

namespace {

bool Contains(const std::string& text, const char* needle) {
    return text.find(needle) != std::string::npos;
}

}  // namespace

SaveAsPlan SaveAsPlanFor(const std::string& sourcePath) {
    const std::size_t slash = sourcePath.rfind('/');
    std::string name = slash == std::string::npos ? sourcePath : sourcePath.substr(slash + 1);
    if (name.size() > 49) name.resize(49);
    const std::size_t dot = name.rfind('.');

    SaveAsPlan plan;
    // Looks anywhere in the name, not just at its end: "a.avi.png" counts as a recording and is
    // proposed as "a.avi.mp4".
    plan.exportMp4 =
        Contains(name, ".wmv") || Contains(name, ".WMV") || Contains(name, ".avi") || Contains(name, ".AVI");
    if (plan.exportMp4) {
        plan.defaultName = (dot == std::string::npos ? name : name.substr(0, dot)) + ".mp4";
        plan.defaultSuffix = "mp4";
        plan.filter = std::string(kMpeg4MovieFilter) + ";;" + kH264MovieFilter;
        return plan;
    }
    plan.defaultName = name;
    plan.defaultSuffix = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    plan.filter = plan.defaultSuffix.empty() ? std::string("* (*)") : "movie (*." + plan.defaultSuffix + ")";
    return plan;
}

}  // namespace playback
