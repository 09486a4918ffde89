#pragma once

#include <cstdint>
#include <string>

#include "devices/foot_switch_device.h"
#include "devices/foot_switch_state.h"

namespace devices {

// The known foot switches, by USB vendor and product ID; the row is the device type, which picks the
// poll protocol (0: A, 1 and 2: B).
struct FootSwitchModel {
    std::uint16_t vendor;
    std::uint16_t product;
};
inline constexpr FootSwitchModel kFootSwitchModels[] = {{0x1352, 0x0100}, {0x1352, 0x0120}, {0x1352, 0x0121}};

// The device type of a vendor and product ID: the first row of kFootSwitchModels that matches, else -1.
int FootSwitchType(std::uint16_t vendor, std::uint16_t product);

// The name of the udev rule that lets the logged-in user open the foot switch.
inline constexpr const char* kFootSwitchRuleName = "60-vistrel-foot-switch.rules";

// What the examiner is told once when a known foot switch is present but cannot be opened.
std::string FootSwitchUnopenableText(const std::string& node);

// Finds the foot switch: prepares the HID library (when that fails: "Error at hid_init", caption
// "ERRR", and -1), then goes through the HID devices in order and keeps the paths of those that match a
// known model and can be opened (at most 64). The first one is opened and kept in `state.device` with
// its report lengths. Returns the type of the last device that matched, or -2 when none did. A known
// device that cannot be opened is skipped and reported once per run through `message`.
int FootSwitchDiscover(HidBus& bus, FootSwitchState& state, const FootSwitchMessage& message);

}  // namespace devices
