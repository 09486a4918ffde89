/*
 * Turns the stored setting texts into typed worklist settings, once a host shows that there is a
 * worklist at all. The helpers never fail: a text they cannot use gives the default port or the
 * narrow match.
 */
#include "worklist/worklist_settings.h"

#include <cctype>
#include <charconv>

#include "storage/settings.h"

namespace worklist {
namespace {

bool SaysAny(std::string value) {
    // std::tolower is undefined for negative values, which a plain char of UTF-8 text can have.
    for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return value == "any";
}

std::uint16_t PortOf(const std::string& text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number from 1 to 65535: "11112" is taken, "11112x" and "70000" give
    // 104.
    if (error != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535) return 104;
    return static_cast<std::uint16_t>(value);
}

}  // namespace

std::optional<WorklistSettings> WorklistFromSettings(const storage::Settings& settings) {
    WorklistSettings worklist;
    worklist.host = settings.Get(storage::kWorklistHost);
    if (worklist.host.empty()) return std::nullopt;
    worklist.worklist_ae_title = settings.Get(storage::kWorklistAeTitle);
    worklist.port = PortOf(settings.Get(storage::kWorklistPort));
    worklist.own_ae_title = settings.Get(storage::kOwnAeTitle);
    worklist.any_station = SaysAny(settings.Get(storage::kWorklistStation));
    worklist.any_modality = SaysAny(settings.Get(storage::kWorklistModality));
    return worklist;
}

}  // namespace worklist
