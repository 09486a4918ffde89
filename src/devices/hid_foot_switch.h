#pragma once

#include <memory>
#include <string>

#include "devices/foot_switch_device.h"

namespace devices {

// The machine's HID devices through hidapi over hidraw. Reads give up after `readTimeoutMs` so that a
// switch that stops answering never holds the polling thread.
std::unique_ptr<HidBus> MakeHidapiBus(int readTimeoutMs = 100);

// The report descriptor of a hidraw node ("/dev/hidraw3") as the kernel publishes it; empty when it
// cannot be read.
std::string ReadHidrawDescriptor(const std::string& node,
                                 const std::string& sysClassDir = "/sys/class/hidraw/");

}  // namespace devices
