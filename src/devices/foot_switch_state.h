#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "devices/foot_switch_device.h"

namespace devices {

// A message for the examiner (text and caption). The foot switch's own thread may send one, so the
// receiver must hand it to the user interface thread.
using FootSwitchMessage = std::function<void(const std::string& text, const std::string& caption)>;

// What discovery finds and polling keeps, for the whole run. Discovery runs on the user interface thread
// before a polling thread starts, or on the polling thread itself; never on both at once.
struct FootSwitchState {
    // Type of the last matching device (0, 1, 2), or -1 / -2 (no foot switch). A negative value also
    // tells the polling thread to end. Written by the user interface thread, read by the polling thread.
    std::atomic<int> code{-1};

    static constexpr int kMaxDevices = 64;
    std::vector<std::string> paths;  // matching devices in enumeration order, at most kMaxDevices
    int deviceCount = 0;
    std::unique_ptr<FootSwitchDevice> device;  // the first match, open; kept after polling ends
    int outputLength = 9;                      // report lengths of the open device, report ID byte included
    int inputLength = 9;

    int lastPin = 0;             // the pin as last seen; 1 is released, 0 pressed
    std::uint32_t sequence = 0;  // counter whose low byte tags each read command of protocol A

    std::set<std::string> toldUnopenable;  // nodes already reported as present but not openable
};

}  // namespace devices
