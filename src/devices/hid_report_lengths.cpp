/*
 * Walks a HID report descriptor item by item and adds up the bits of its input and output reports.
 * Global items set the current size, count and report ID; an Input or Output item then adds size
 * times count to the total of that ID, and at the end the largest total of each kind becomes a
 * byte length. A descriptor that breaks off inside an item keeps what was counted until then.
 */
#include "devices/hid_report_lengths.h"

#include <algorithm>
#include <map>
#include <vector>

namespace devices {

namespace {

// Item types and tags of the short items that decide the lengths.
constexpr int kMain = 0;
constexpr int kGlobal = 1;
constexpr int kMainInput = 8;
constexpr int kMainOutput = 9;
constexpr int kGlobalReportSize = 7;
constexpr int kGlobalReportId = 8;
constexpr int kGlobalReportCount = 9;
constexpr int kGlobalPush = 10;
constexpr int kGlobalPop = 11;

struct Globals {
    std::uint32_t reportSize = 0;
    std::uint32_t reportCount = 0;
    std::uint32_t reportId = 0;
};

int Bytes(std::uint64_t bits) {
    return static_cast<int>((bits + 7) / 8);
}

}  // namespace

HidReportLengths ReportLengthsFromDescriptor(const std::uint8_t* descriptor, std::size_t size) {
    std::map<std::uint32_t, std::uint64_t> inputBits;  // per report ID
    std::map<std::uint32_t, std::uint64_t> outputBits;
    Globals globals;
    std::vector<Globals> stack;
    bool numbered = false;
    std::size_t pos = 0;
    while (pos < size) {
        const std::uint8_t prefix = descriptor[pos];
        if (prefix == 0xFE) {  // long item: data size, tag, data
            if (pos + 1 >= size) break;
            // A long item has three bytes before its data; a jump past the end simply ends the
            // loop.
            pos += 3 + descriptor[pos + 1];
            continue;
        }
        // The two low bits code 0, 1, 2 or 4 data bytes, so a 3 means 4.
        const std::size_t dataSize = (prefix & 3) == 3 ? 4 : (prefix & 3);
        if (pos + 1 + dataSize > size) break;
        std::uint32_t data = 0;
        for (std::size_t i = 0; i < dataSize; ++i) data |= std::uint32_t{descriptor[pos + 1 + i]} << (8 * i);
        const int type = (prefix >> 2) & 3;
        const int tag = prefix >> 4;
        pos += 1 + dataSize;
        if (type == kGlobal) {
            switch (tag) {
                case kGlobalReportSize:
                    globals.reportSize = data;
                    break;
                case kGlobalReportCount:
                    globals.reportCount = data;
                    break;
                case kGlobalReportId:
                    globals.reportId = data;
                    numbered = true;
                    break;
                case kGlobalPush:
                    stack.push_back(globals);
                    break;
                case kGlobalPop:
                    // Pop brings back size, count and ID together; one without a Push changes
                    // nothing.
                    if (!stack.empty()) {
                        globals = stack.back();
                        stack.pop_back();
                    }
                    break;
                default:
                    break;
            }
        } else if (type == kMain && (tag == kMainInput || tag == kMainOutput)) {
            auto& bits = tag == kMainInput ? inputBits : outputBits;
            // Items of one report add up: 8 fields of 1 bit and 7 of 8 bits make 64 bits, or 8
            // bytes, returned as 9.
            bits[globals.reportId] += std::uint64_t{globals.reportSize} * globals.reportCount;
        }
    }
    auto longest = [](const std::map<std::uint32_t, std::uint64_t>& bits) {
        int bytes = 0;
        for (const auto& [id, count] : bits) bytes = std::max(bytes, Bytes(count));
        return bits.empty() ? 0 : bytes + 1;
    };
    return {longest(inputBits), longest(outputBits), numbered};
}

}  // namespace devices
