#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace storage {
class Settings;
}

namespace worklist {

// Where the clinic's modality worklist is and what this program asks of it.
struct WorklistSettings {
    std::string worklist_ae_title;  // the worklist's AE title (called AE title)
    std::string host;
    std::uint16_t port = 104;
    std::string own_ae_title;   // this program's AE title: calling AE title and the scheduled station matched
    bool any_station = false;   // every scheduled station instead of own_ae_title only
    bool any_modality = false;  // every modality instead of endoscopy (ES) only
};

// The worklist of the settings ("Worklist host:" and the rest); nothing when no host is set, so a clinic
// without a worklist sees no list. An empty or unreadable port is 104; "Worklist station:" and "Worklist
// modality:" widen the match only when they say "any" (in any case).
std::optional<WorklistSettings> WorklistFromSettings(const storage::Settings& settings);

}  // namespace worklist
