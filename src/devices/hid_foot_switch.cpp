/*
 * Reaches HID devices through hidapi: the bus lists the nodes and opens one by path, and the
 * device it returns owns the handle until its destructor closes it. On opening, the node's report
 * descriptor is read from sysfs and turned into report lengths and the numbered flag, which later
 * decides how Read fills its buffer. The bus's destructor shuts hidapi down only if Init
 * succeeded.
 */
#include "devices/hid_foot_switch.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include <hidapi/hidapi.h>

#include "devices/hid_report_lengths.h"

namespace devices {

namespace {

class HidapiDevice : public FootSwitchDevice {
public:
    HidapiDevice(hid_device* handle, HidReportLengths lengths, int readTimeoutMs)
        : m_handle(handle), m_lengths(lengths), m_timeoutMs(readTimeoutMs) {}
    ~HidapiDevice() override { hid_close(m_handle); }

    bool Write(const std::uint8_t* report, std::size_t length) override {
        // hid_write gives -1 on failure, so an error and a short write both come out as false.
        return hid_write(m_handle, report, length) == static_cast<int>(length);
    }

    int Read(std::uint8_t* report, std::size_t length) override {
        // With no room at all, storing the ID byte would write past the buffer and length - skip
        // would wrap round.
        if (length == 0) return 0;
        // hidraw leaves out the report ID of a device that numbers no reports; the protocol's byte
        // offsets count it, so it is put back as 0.
        const std::size_t skip = m_lengths.numbered ? 0 : 1;
        if (skip) report[0] = 0;
        const int got = hid_read_timeout(m_handle, report + skip, length - skip, m_timeoutMs);
        // For an unnumbered device and a 9-byte buffer, 8 bytes received at offset 1 are returned
        // as 9. A timeout (0) or an error (-1) is passed on unshifted, so neither looks like data.
        return got > 0 ? got + static_cast<int>(skip) : got;
    }

    int InputReportLength() const override { return m_lengths.input; }
    int OutputReportLength() const override { return m_lengths.output; }

private:
    hid_device* m_handle;
    HidReportLengths m_lengths;
    int m_timeoutMs;
};

class HidapiBus : public HidBus {
public:
    explicit HidapiBus(int readTimeoutMs) : m_timeoutMs(readTimeoutMs) {}
    ~HidapiBus() override {
        if (m_initialised) hid_exit();
    }

    bool Init() override {
        if (!m_initialised) m_initialised = hid_init() == 0;
        return m_initialised;
    }

    std::vector<HidDeviceInfo> Enumerate() override {
        std::vector<HidDeviceInfo> devices;
        std::set<std::string>
            seen;  // a device with several top-level collections is listed once per collection
        hid_device_info* list = hid_enumerate(0, 0);
        for (hid_device_info* info = list; info; info = info->next) {
            if (!info->path || !seen.insert(info->path).second) continue;
            devices.push_back({info->path, info->vendor_id, info->product_id});
        }
        hid_free_enumeration(list);
        return devices;
    }

    std::unique_ptr<FootSwitchDevice> Open(const std::string& path) override {
        hid_device* handle = hid_open_path(path.c_str());
        if (!handle) return nullptr;
        const std::string descriptor = ReadHidrawDescriptor(path);
        // An unreadable descriptor is empty here and gives lengths of 0 and unnumbered reports;
        // the device is still opened.
        const HidReportLengths lengths = ReportLengthsFromDescriptor(
            reinterpret_cast<const std::uint8_t*>(descriptor.data()), descriptor.size());
        return std::make_unique<HidapiDevice>(handle, lengths, m_timeoutMs);
    }

private:
    int m_timeoutMs;
    bool m_initialised = false;
};

}  // namespace

std::unique_ptr<HidBus> MakeHidapiBus(int readTimeoutMs) {
    return std::make_unique<HidapiBus>(readTimeoutMs);
}

std::string ReadHidrawDescriptor(const std::string& node, const std::string& sysClassDir) {
    const std::string name = std::filesystem::path(node).filename().string();
    if (name.rfind("hidraw", 0) != 0) return {};
    std::ifstream file(sysClassDir + name + "/device/report_descriptor", std::ios::binary);
    if (!file) return {};
    // A report descriptor is at most 4096 bytes (HID_MAX_DESCRIPTOR_SIZE).
    std::string bytes(4096, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Descriptors are usually shorter than the buffer, so the read stops at end of file and gcount
    // tells how much is real.
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return bytes;
}

}  // namespace devices
