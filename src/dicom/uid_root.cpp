/*
 * Validates the root of the UIDs and supplies the default one. UidRootProblem goes through the
 * dotted components from left to right and reports the first fault it meets; the total length is
 * tested only after every component has passed.
 */
#include "dicom/uid_root.h"

namespace dicom {

std::string UidRootProblem(std::string_view root) {
    const std::string quoted = "The UID root \"" + std::string(root) + "\"";
    if (root.empty()) return "The UID root is empty.";
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = root.find('.', start);
        const std::string_view component =
            root.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (component.empty())
            return quoted + " has an empty component: it must be numbers separated by single dots.";
        for (char c : component)
            if (c < '0' || c > '9') return quoted + " may hold only digits and dots.";
        if (component.size() > 1 && component.front() == '0')
            return quoted + " has a component with a leading zero (\"" + std::string(component) + "\").";
        if (dot == std::string_view::npos) break;
        // After a trailing dot, start equals the root's size and substr yields an empty component,
        // so "1.2." is refused on the next pass.
        start = dot + 1;
    }
    // The 1 is the dot before the suffix: a root of 24 characters gives 64 and passes, 25 gives 65
    // and fails.
    const std::size_t longest = root.size() + 1 + kUidSuffixMaxLength;
    if (longest > kMaxUidLength)
        return quoted + " is " + std::to_string(root.size()) +
               " characters long: UIDs under it would be up to " + std::to_string(longest) +
               " characters, more than the " + std::to_string(kMaxUidLength) +
               " allowed. A root of at most " + std::to_string(kMaxUidLength - 1 - kUidSuffixMaxLength) +
               " characters leaves room for them.";
    return {};
}

// Does not check the setting; UidMaker::Make does that for the root it is given.
std::string EffectiveUidRoot(std::string_view setting) {
    return setting.empty() ? std::string(kUuidUidRoot) : std::string(setting);
}

}  // namespace dicom
