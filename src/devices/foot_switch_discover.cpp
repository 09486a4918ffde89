#include "devices/foot_switch_discover.h"

#include <iterator>

namespace devices {

int FootSwitchType(std::uint16_t vendor, std::uint16_t product) {
    for (std::size_t row = 0; row < std::size(kFootSwitchModels); ++row)
        if (kFootSwitchModels[row].vendor == vendor && kFootSwitchModels[row].product == product)
            return static_cast<int>(row);
    return -1;
}

std::string FootSwitchUnopenableText(const std::string& node) {
    return "The foot switch " + node +
           " is connected but cannot be opened.\n\n"
           "Install the udev rule " +
           kFootSwitchRuleName +
           " (see \"Foot switch\" in the README), then unplug the switch and plug it in again.";
}

namespace {

// The lengths of protocols A and B when a device does not tell its own.
int FallbackLength(int type) {
    return type == 0 ? 9 : 65;
}

}  // namespace

int FootSwitchDiscover(HidBus& bus, FootSwitchState& state, const FootSwitchMessage& message) {
    if (!bus.Init()) {
        if (message) message("Error at hid_init", "ERRR");
        return -1;
    }
    state.device.reset();
    state.deviceCount = 0;
    state.paths.clear();
    int lastType = -1;
    for (const HidDeviceInfo& info : bus.Enumerate()) {
        const int type = FootSwitchType(info.vendor, info.product);
        if (type < 0) continue;
        // Like any other device of the machine, one that will not open is not a foot switch we can use;
        // unlike the others, the examiner expects it to work, so it is said once.
        if (!bus.Open(info.path)) {
            if (message && state.toldUnopenable.insert(info.path).second)
                message(FootSwitchUnopenableText(info.path), "Foot switch");
            continue;
        }
        if (state.deviceCount < FootSwitchState::kMaxDevices) {
            state.paths.push_back(info.path);
            ++state.deviceCount;
            lastType = type;
        }
    }
    if (state.deviceCount == 0) return -2;
    state.device = bus.Open(state.paths.front());
    if (state.device) {
        // A device that does not tell its lengths gets those of the protocol it will be polled with.
        const int input = state.device->InputReportLength();
        const int output = state.device->OutputReportLength();
        state.inputLength = input > 0 ? input : FallbackLength(lastType);
        state.outputLength = output > 0 ? output : FallbackLength(lastType);
    }
    return lastType;
}

}  // namespace devices
