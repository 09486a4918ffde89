#pragma once

#include <cstddef>
#include <cstdint>

namespace devices {

struct HidReportLengths {
    int input = 0;   // bytes of the longest input report, report ID byte included; 0 when there is none
    int output = 0;  // the same for output reports
    bool numbered = false;  // the device numbers its reports (a Report ID item is present)
};

// The report lengths a HID report descriptor defines, counted the way the devices' own driver interface
// counts them: the data bytes of the longest report of each kind plus one byte for the report ID, which
// is there (as 0) even when the device numbers none of its reports. Feature reports are not counted.
HidReportLengths ReportLengthsFromDescriptor(const std::uint8_t* descriptor, std::size_t size);

}  // namespace devices
