#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace devices {

// One HID device as the bus lists it.
struct HidDeviceInfo {
    std::string path;  // "/dev/hidraw3"
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
};

// An opened foot switch. Reports are whole reports with the report ID first (0 for these devices, which
// number none of their reports), the same bytes on every platform. Closed when destroyed.
class FootSwitchDevice {
public:
    virtual ~FootSwitchDevice() = default;
    // Sends `length` bytes of `report`. False when the device did not take the whole report.
    virtual bool Write(const std::uint8_t* report, std::size_t length) = 0;
    // Reads one input report into `report` (at most `length` bytes, report ID first). Bytes read, or 0 or
    // less when no report came (device gone, no answer in time): a failed read.
    virtual int Read(std::uint8_t* report, std::size_t length) = 0;
    // Report lengths in bytes, report ID included; 0 when the device does not tell.
    virtual int InputReportLength() const = 0;
    virtual int OutputReportLength() const = 0;
};

// The HID devices of the machine: hidapi over hidraw in the program, a scripted bus in the tests.
class HidBus {
public:
    virtual ~HidBus() = default;
    // Prepares the library; false when it cannot be used at all.
    virtual bool Init() = 0;
    // Every HID device present, in the system's order.
    virtual std::vector<HidDeviceInfo> Enumerate() = 0;
    // Opens a device for reading and writing; null when it cannot be opened (permissions, gone).
    virtual std::unique_ptr<FootSwitchDevice> Open(const std::string& path) = 0;
};

}  // namespace devices
