/*
 * Answers each question about a name by substring search through one shared helper, with a
 * separate list of needles per question.
 */
#include "storage/capture_kinds.h"

#include <initializer_list>

namespace storage {

namespace {

bool ContainsAny(std::string_view text, std::initializer_list<std::string_view> needles) {
    for (std::string_view needle : needles)
        if (text.find(needle) != std::string_view::npos) return true;
    return false;
}

}  // namespace

bool IsVideoName(std::string_view name) {
    return ContainsAny(name, {".wmv", ".avi", ".mp4"});
}

bool OpensInPlayer(std::string_view name) {
    // This needle has no dot, so "wmv_1.jpg" opens in the player although IsVideoName takes it for
    // a still.
    return ContainsAny(name, {"wmv", ".avi"});
}

bool HasCaptureExtension(std::string_view name) {
    return ContainsAny(name, {".jpg", ".wmv", ".avi", ".xlsx", ".docm"});
}

bool HasPlayMark(std::string_view name) {
    return ContainsAny(name, {".wmv", ".avi"});
}

}  // namespace storage
