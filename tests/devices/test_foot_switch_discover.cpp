/*
 * Checks the search for foot switches and the helpers around it. Most tests list devices on a
 * scripted bus, run FootSwitchDiscover and look at the code it returns, the state it fills and the
 * messages it passes on. Others take report lengths from HID descriptor bytes, read a descriptor
 * from a directory tree, run the search over the real hidapi bus, and compare the udev rule file
 * with the model table.
 */
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "devices/foot_switch_discover.h"
#include "devices/hid_foot_switch.h"
#include "devices/hid_report_lengths.h"
#include "scripted_foot_switch.h"

namespace {

using testing_foot_switch::ListedDevice;
using testing_foot_switch::Script;
using testing_foot_switch::ScriptedBus;

// One call of the message function, kept so that a test can count the messages and compare their
// words.
struct Told {
    std::string text, caption;
};

struct DiscoverCase {
    const char* sentence;
    std::vector<ListedDevice> devices;
    // The type of the last switch kept, or -2 when none could be opened.
    int result;
    // Paths of the switches kept, in the order the bus lists them; their number is also the
    // expected deviceCount.
    std::vector<std::string> stored;
    std::string handle;  // path of the device kept open
};

// Gives both reports 9 bytes, eight of data and one for the report ID, since the cases using this
// helper do not look at lengths.
ListedDevice Device(const char* path, std::uint16_t vendor, std::uint16_t product, bool openable = true) {
    return {{path, vendor, product}, openable, 9, 9};
}

// GoogleTest finds this overload by argument-dependent lookup and shows the sentence for a case
// instead of the raw bytes of the struct.
void PrintTo(const DiscoverCase& c, std::ostream* os) {
    *os << c.sentence;
}

class DiscoverTable : public ::testing::TestWithParam<DiscoverCase> {};

TEST_P(DiscoverTable, FindsTheKnownSwitches) {
    const DiscoverCase& c = GetParam();
    // Declared before the bus, so that it outlives the bus built on it.
    Script script;
    ScriptedBus bus(script);
    bus.devices = c.devices;
    devices::FootSwitchState state;
    // The message function is left empty, so the search must manage without one, also in the row
    // where a switch cannot be opened.
    const int result = devices::FootSwitchDiscover(bus, state, {});
    EXPECT_EQ(result, c.result) << c.sentence;
    EXPECT_EQ(state.paths, c.stored) << c.sentence;
    EXPECT_EQ(state.deviceCount, static_cast<int>(c.stored.size())) << c.sentence;
    EXPECT_EQ(state.device != nullptr, !c.handle.empty()) << c.sentence;
    // Where no handle is expected the list of opened paths may be empty, and back() on an empty
    // vector is undefined.
    if (!c.handle.empty()) {
        // With two switches the last open must be of /dev/hidraw4, although /dev/hidraw5 comes
        // later in the list and decides the type.
        EXPECT_EQ(bus.opened.back(), c.handle) << c.sentence;
    }
}

INSTANTIATE_TEST_SUITE_P(
    FootSwitchDiscover, DiscoverTable,
    ::testing::Values(
        DiscoverCase{"no HID device at all", {}, -2, {}, ""},
        DiscoverCase{"only other devices (a keyboard, another product of the maker)",
                     {Device("/dev/hidraw0", 0x046d, 0xc31c), Device("/dev/hidraw1", 0x1352, 0x0101)},
                     -2,
                     {},
                     ""},
        DiscoverCase{"type 0",
                     {Device("/dev/hidraw0", 0x046d, 0xc31c), Device("/dev/hidraw1", 0x1352, 0x0100)},
                     0,
                     {"/dev/hidraw1"},
                     "/dev/hidraw1"},
        DiscoverCase{"type 1", {Device("/dev/hidraw2", 0x1352, 0x0120)}, 1, {"/dev/hidraw2"}, "/dev/hidraw2"},
        DiscoverCase{"type 2", {Device("/dev/hidraw3", 0x1352, 0x0121)}, 2, {"/dev/hidraw3"}, "/dev/hidraw3"},
        DiscoverCase{"two switches: the first one's handle, the last one's type",
                     {Device("/dev/hidraw4", 0x1352, 0x0121), Device("/dev/hidraw5", 0x1352, 0x0100)},
                     0,
                     {"/dev/hidraw4", "/dev/hidraw5"},
                     "/dev/hidraw4"},
        DiscoverCase{"a switch that cannot be opened is skipped",
                     {Device("/dev/hidraw6", 0x1352, 0x0120, false), Device("/dev/hidraw7", 0x1352, 0x0100)},
                     0,
                     {"/dev/hidraw7"},
                     "/dev/hidraw7"}));

TEST(FootSwitchDiscover, KeepsAtMostSixtyFourSwitches) {
    Script script;
    ScriptedBus bus(script);
    std::vector<std::string> paths;
    for (int i = 0; i < 70; ++i) paths.push_back("/dev/hidraw" + std::to_string(i));
    // Indexes 0 to 63 are type 1 and 64 to 69 are type 0. The last switch kept gives the result,
    // so a 0 here would mean that one past the limit still counted.
    for (int i = 0; i < 70; ++i)
        bus.devices.push_back(Device(paths[i].c_str(), 0x1352, i < 64 ? 0x0120 : 0x0100));
    devices::FootSwitchState state;
    EXPECT_EQ(devices::FootSwitchDiscover(bus, state, {}), 1);  // the 65th and later are not matches any more
    EXPECT_EQ(state.deviceCount, 64);
    EXPECT_EQ(state.paths, std::vector<std::string>(paths.begin(), paths.begin() + 64));
}

TEST(FootSwitchDiscover, TakesTheReportLengthsFromTheDeviceOrFromItsProtocol) {
    Script script;
    ScriptedBus bus(script);
    devices::FootSwitchState state;
    // 33 and 17 differ from each other and from the 9 bytes usual for type 0, so swapped lengths
    // or a needless fallback would show.
    bus.devices = {{{"/dev/hidraw1", 0x1352, 0x0100}, true, 33, 17}};
    ASSERT_EQ(devices::FootSwitchDiscover(bus, state, {}), 0);
    EXPECT_EQ(state.inputLength, 33);
    EXPECT_EQ(state.outputLength, 17);
    // Type 2 then falls back to 65 bytes each way. The state is the one from the first search, so
    // its 33 and 17 must be replaced, not kept.
    bus.devices = {{{"/dev/hidraw1", 0x1352, 0x0121}, true, 0, 0}};  // lengths unknown
    ASSERT_EQ(devices::FootSwitchDiscover(bus, state, {}), 2);
    EXPECT_EQ(state.inputLength, 65);
    EXPECT_EQ(state.outputLength, 65);
}

TEST(FootSwitchDiscover, AFailingHidInitIsReportedAndGivesMinusOne) {
    Script script;
    ScriptedBus bus(script);
    bus.initWorks = false;
    // A known switch is listed on purpose: the empty list of opened paths at the end then shows
    // that the search stopped at the failed init.
    bus.devices = {Device("/dev/hidraw1", 0x1352, 0x0100)};
    devices::FootSwitchState state;
    std::vector<Told> told;
    const auto message = [&told](const std::string& text, const std::string& caption) {
        told.push_back({text, caption});
    };
    EXPECT_EQ(devices::FootSwitchDiscover(bus, state, message), -1);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].text, "Error at hid_init");
    EXPECT_EQ(told[0].caption, "ERRR");
    EXPECT_TRUE(bus.opened.empty());
}

TEST(FootSwitchDiscover, ASwitchThatCannotBeOpenedIsToldOnceWithItsNodeAndTheRule) {
    Script script;
    ScriptedBus bus(script);
    bus.devices = {Device("/dev/hidraw9", 0x1352, 0x0120, false)};
    devices::FootSwitchState state;
    std::vector<Told> told;
    const auto message = [&told](const std::string& text, const std::string& caption) {
        told.push_back({text, caption});
    };
    EXPECT_EQ(devices::FootSwitchDiscover(bus, state, message), -2);
    // Same bus and same state: the search fails again with -2, but this node has been told
    // already, so the count stays at 1.
    EXPECT_EQ(devices::FootSwitchDiscover(bus, state, message), -2);  // the next examination
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].text.find("/dev/hidraw9"), std::string::npos);
    EXPECT_NE(told[0].text.find("60-vistrel-foot-switch.rules"), std::string::npos);
    // Another node (plugged into another port) is told too.
    bus.devices = {Device("/dev/hidraw10", 0x1352, 0x0120, false)};
    devices::FootSwitchDiscover(bus, state, message);
    EXPECT_EQ(told.size(), 2u);
}

TEST(FootSwitchType, MatchesVendorAndProduct) {
    EXPECT_EQ(devices::FootSwitchType(0x1352, 0x0100), 0);
    EXPECT_EQ(devices::FootSwitchType(0x1352, 0x0120), 1);
    EXPECT_EQ(devices::FootSwitchType(0x1352, 0x0121), 2);
    // Vendor and product must both match; an ID that is one off in either gives -1.
    EXPECT_EQ(devices::FootSwitchType(0x1353, 0x0100), -1);
    EXPECT_EQ(devices::FootSwitchType(0x1352, 0x0122), -1);
}

// A vendor-defined device with one 8-byte input and one 8-byte output report, as type 0 describes itself.
const std::vector<std::uint8_t> kEightByteSwitch = {
    0x06, 0x00, 0xFF,                                // usage page (vendor)
    0x09, 0x01,                                      // usage
    0xA1, 0x01,                                      // collection (application)
    0x15, 0x00, 0x26, 0xFF, 0x00,                    // logical 0 ... 255
    0x75, 0x08, 0x95, 0x08, 0x09, 0x01, 0x81, 0x02,  // 8 x 8 bits input
    0x95, 0x08, 0x09, 0x01, 0x91, 0x02,              // 8 x 8 bits output
    0x95, 0x20, 0x09, 0x01, 0xB1, 0x02,              // 32-byte feature report, not counted
    0xC0,
};

TEST(ReportLengthsFromDescriptor, CountsDataBytesAndTheReportIdByte) {
    // Eight fields of 8 bits make 8 bytes, and the report ID byte is added even though these
    // reports carry no number, which gives 9.
    auto lengths = devices::ReportLengthsFromDescriptor(kEightByteSwitch.data(), kEightByteSwitch.size());
    EXPECT_EQ(lengths.input, 9);
    EXPECT_EQ(lengths.output, 9);
    EXPECT_FALSE(lengths.numbered);

    const std::vector<std::uint8_t> sixtyFour = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08, 0x96,
                                                 0x40, 0x00, 0x81, 0x02, 0x95, 0x40, 0x91, 0x02, 0xC0};
    lengths = devices::ReportLengthsFromDescriptor(sixtyFour.data(), sixtyFour.size());
    // 64 data bytes and the report ID byte, the same length the search falls back to for type 2.
    EXPECT_EQ(lengths.input, 65);
    EXPECT_EQ(lengths.output, 65);

    // Numbered reports: the longest of each kind; bits are rounded up to whole bytes.
    const std::vector<std::uint8_t> numbered = {0x85, 0x01, 0x75, 0x08, 0x95, 0x04, 0x81, 0x02, 0x85, 0x02,
                                                0x95, 0x10, 0x81, 0x02, 0x75, 0x01, 0x95, 0x03, 0x91, 0x02};
    lengths = devices::ReportLengthsFromDescriptor(numbered.data(), numbered.size());
    // The longest input report has 16 data bytes, 17 with its ID; the output's few bits round up
    // to one byte, 2 with its ID.
    EXPECT_EQ(lengths.input, 17);
    EXPECT_EQ(lengths.output, 2);
    EXPECT_TRUE(lengths.numbered);
}

TEST(ReportLengthsFromDescriptor, ACutOffDescriptorReadsWhatIsThere) {
    // Tries each prefix, from no bytes at all to the whole descriptor, so the cut also falls
    // inside items. A cut item must not add to a length.
    for (std::size_t size = 0; size <= kEightByteSwitch.size(); ++size) {
        const auto lengths = devices::ReportLengthsFromDescriptor(kEightByteSwitch.data(), size);
        EXPECT_LE(lengths.input, 9);
        EXPECT_LE(lengths.output, 9);
    }
    // The first 20 bytes (3 + 2 + 2 + 5 + 8) end just after the input item. The output item is
    // missing, and its length is then 0, not 1: the ID byte is counted only where there is data.
    const auto whole = devices::ReportLengthsFromDescriptor(kEightByteSwitch.data(), 20);
    EXPECT_EQ(whole.input, 9);
    EXPECT_EQ(whole.output, 0);
}

TEST(ReadHidrawDescriptor, ReadsTheKernelsCopy) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("vistrel-hidraw-" + std::to_string(::getpid()));
    // Copies the layout of /sys/class/hidraw, where the kernel offers each node's descriptor as
    // device/report_descriptor. The root is a parameter, so no real device is needed.
    std::filesystem::create_directories(dir / "hidraw3" / "device");
    std::ofstream(dir / "hidraw3" / "device" / "report_descriptor", std::ios::binary)
        .write(reinterpret_cast<const char*>(kEightByteSwitch.data()), kEightByteSwitch.size());
    const std::string bytes = devices::ReadHidrawDescriptor("/dev/hidraw3", dir.string() + "/");
    EXPECT_EQ(bytes, std::string(kEightByteSwitch.begin(), kEightByteSwitch.end()));
    // Neither of these nodes has an entry in the tree, and the answer is an empty string.
    EXPECT_EQ(devices::ReadHidrawDescriptor("/dev/hidraw4", dir.string() + "/"), "");
    EXPECT_EQ(devices::ReadHidrawDescriptor("/dev/video0", dir.string() + "/"), "");
    std::filesystem::remove_all(dir);
}

// The hidapi path itself: on a machine without a foot switch it finds none and says nothing.
TEST(HidapiBus, FindsTheSwitchesThisMachineHas) {
    // The outcome depends on what is plugged in, so the test first looks through the bus itself
    // for a known model and then picks its expectations.
    auto bus = devices::MakeHidapiBus();
    ASSERT_TRUE(bus->Init());
    bool known = false;
    for (const auto& info : bus->Enumerate())
        known = known || devices::FootSwitchType(info.vendor, info.product) >= 0;
    devices::FootSwitchState state;
    std::vector<std::string> told;
    const int code = devices::FootSwitchDiscover(
        *bus, state, [&told](const std::string& text, const std::string&) { told.push_back(text); });
    if (!known) {
        EXPECT_EQ(code, -2);
        EXPECT_TRUE(told.empty());
        EXPECT_EQ(state.device, nullptr);
    } else {
        // A switch that is present either opens and gives its type, or cannot be opened, and then
        // a message must have been passed on.
        EXPECT_TRUE(code >= 0 || !told.empty());
    }
}

}  // namespace

namespace {

// The shipped udev rule opens exactly the switches the program looks for.
TEST(FootSwitchRule, GrantsTheKnownSwitchesToTheSeat) {
    // The rule file is found by going two levels up from the test data directory, so this variable
    // must be set when the test runs.
    const char* data = std::getenv("VISTREL_TEST_DATA");
    ASSERT_NE(data, nullptr);
    std::ifstream file(std::filesystem::path(data) / ".." / ".." / "packaging" / "udev" /
                       devices::kFootSwitchRuleName);
    ASSERT_TRUE(file) << "the rule is missing";
    std::vector<std::string> rules;
    // Comments and blank lines may change freely; the remaining lines are compared exactly, order
    // included.
    for (std::string line; std::getline(file, line);)
        if (!line.empty() && line[0] != '#') rules.push_back(line);
    std::vector<std::string> expected;
    // One line per model, in table order: a model added without its rule fails here, and so does a
    // rule for a device outside the table.
    for (const auto& model : devices::kFootSwitchModels) {
        char rule[160];
        // udev compares these attributes as text, and sysfs shows them as four lowercase hex
        // digits, so 0x0100 has to be written 0100.
        std::snprintf(
            rule, sizeof rule,
            "SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"%04x\", ATTRS{idProduct}==\"%04x\", TAG+=\"uaccess\"",
            model.vendor, model.product);
        expected.push_back(rule);
    }
    EXPECT_EQ(rules, expected);
}

}  // namespace
