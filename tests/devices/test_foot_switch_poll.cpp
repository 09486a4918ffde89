#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devices/foot_switch.h"
#include "devices/foot_switch_discover.h"
#include "devices/foot_switch_poll.h"
#include "devices/foot_switch_protocol.h"
#include "scripted_foot_switch.h"
#include "storage/settings.h"

namespace {

using testing_foot_switch::Bytes;
using testing_foot_switch::Script;
using testing_foot_switch::ScriptedBus;

constexpr std::uint16_t kVendor = 0x1352;
constexpr std::uint16_t kProducts[] = {0x0100, 0x0120, 0x0121};

// One foot switch of a type on a scripted bus, discovered, and polled on the test's own thread against the
// test's clock until the clock reaches `stopAt` (FootSwitchCode then goes to -1, as the program does).
struct Rig {
    Script script;
    ScriptedBus bus{script};
    devices::FootSwitchState state;
    storage::Settings settings;
    std::vector<int> presses;  // clock at each press
    std::vector<int> sleeps;   // every pause asked for
    std::vector<std::string> messages;
    int stopAt = 2000;
    std::function<void(Rig&)> atEachPause;

    explicit Rig(int type, int reportLength = 0) {
        script.type = type;
        const int length = reportLength ? reportLength : (type == 0 ? 9 : 65);
        bus.devices.push_back({{"/dev/hidraw0", kVendor, kProducts[type]}, true, length, length});
    }

    void Run() {
        state.code = devices::FootSwitchDiscover(bus, state, Message());
        devices::FootSwitchPoll({bus, state, [this] { return devices::ReadFootSwitchTimings(settings); },
                                 [this](int ms) {
                                     sleeps.push_back(ms);
                                     script.now += ms;
                                     if (atEachPause) atEachPause(*this);
                                     if (script.now >= stopAt) state.code = -1;
                                     if (sleeps.size() > 100000) {  // a pause that does not pass
                                         ADD_FAILURE() << "the poll never reached " << stopAt << " ms";
                                         state.code = -1;
                                     }
                                 },
                                 [this] { presses.push_back(script.now); }, Message()});
    }

    devices::FootSwitchMessage Message() {
        return [this](const std::string& text, const std::string&) { messages.push_back(text); };
    }

    // Every write and read counted before the first cycle (there are none) and after the last.
    int Cycles() const {
        int cycles = 0;
        for (const Bytes& write : script.writes) cycles += write[1] == (script.type == 0 ? 0x03 : 0x20);
        return cycles;
    }
};

Bytes Report(int length, std::initializer_list<std::uint8_t> head) {
    Bytes report(length, 0);
    std::copy(head.begin(), head.end(), report.begin());
    return report;
}

TEST(FootSwitchPoll, TypeZeroWritesTheResetThenAReadCommandWithANewSequenceByteEveryCycle) {
    Rig rig(0);
    rig.stopAt = 1030;  // three cycles after the one-second start
    rig.Run();
    const std::vector<Bytes> expected = {
        Report(9, {0, 0x01, 0xFF}), Report(9, {0, 0x03, 0, 0, 0, 0, 0, 1}),
        Report(9, {0, 0x01, 0xFF}), Report(9, {0, 0x03, 0, 0, 0, 0, 0, 2}),
        Report(9, {0, 0x01, 0xFF}), Report(9, {0, 0x03, 0, 0, 0, 0, 0, 3}),
    };
    EXPECT_EQ(rig.script.writes, expected);
    EXPECT_EQ(rig.sleeps, (std::vector<int>{1000, 10, 10, 10}));
}

TEST(FootSwitchPoll, TheSequenceByteIsTheCountersLowByte) {
    Rig rig(0);
    rig.state.sequence = 255;  // the counter keeps its value from an earlier examination
    rig.stopAt = 1020;
    rig.Run();
    ASSERT_EQ(rig.script.writes.size(), 4u);
    EXPECT_EQ(rig.script.writes[1][7], 0x00);
    EXPECT_EQ(rig.script.writes[3][7], 0x01);
}

TEST(FootSwitchPoll, TypesOneAndTwoWriteTheSixtyFiveByteRequest) {
    for (int type : {1, 2}) {
        Rig rig(type);
        rig.stopAt = 1020;
        rig.Run();
        const Bytes request = Report(65, {0, 0x20, 0x01, 0xFF, 0x02, 0xFF});
        EXPECT_EQ(rig.script.writes, (std::vector<Bytes>{request, request})) << "type " << type;
    }
}

struct PedalCase {
    const char* sentence;
    int type;
    std::vector<std::pair<int, int>> pressed;
    std::vector<int> presses;
};

void PrintTo(const PedalCase& c, std::ostream* os) {
    *os << c.sentence;
}

class PedalTable : public ::testing::TestWithParam<PedalCase> {};

TEST_P(PedalTable, PressesArePassedOnAsTheExaminerMeansThem) {
    const PedalCase& c = GetParam();
    Rig rig(c.type);
    rig.script.pressed = c.pressed;
    rig.stopAt = 3000;
    rig.Run();
    EXPECT_EQ(rig.presses, c.presses) << c.sentence;
}

// Defaults: cycles every 10 ms from 1000 on, a press passed on 20 ms after it is seen, then 500 ms of rest.
INSTANTIATE_TEST_SUITE_P(
    FootSwitchPoll, PedalTable,
    ::testing::Values(
        PedalCase{
            "a press after the fifth cycle is passed on once, after the latency", 0, {{1100, 1300}}, {1120}},
        PedalCase{"the same through protocol B", 1, {{1100, 1300}}, {1120}},
        PedalCase{"a pedal down from the start gives nothing until it rises and falls",
                  0,
                  {{0, 1200}, {1400, 1600}},
                  {1420}},
        PedalCase{"a press within the first five cycles takes no still", 0, {{1010, 1030}}, {}},
        PedalCase{"a press in the sixth cycle does", 2, {{1050, 1070}}, {1070}},
        PedalCase{"two presses 300 ms apart give one still", 0, {{1100, 1200}, {1400, 1500}}, {1120}},
        PedalCase{"two presses 700 ms apart give two", 0, {{1100, 1200}, {1800, 1900}}, {1120, 1820}},
        PedalCase{"a pedal held down gives one still", 1, {{1100, 2800}}, {1120}}));

TEST(FootSwitchPoll, PausesOutsideOneToTwoThousandMillisecondsAreClamped) {
    struct Row {
        const char* loop;
        const char* latency;
        const char* sleep;
        std::vector<int> pauses;  // after the start: loop, then on the press latency, dead time, loop
    };
    for (const Row& row :
         {Row{"0", "0", "0", {1, 1, 1, 1}}, Row{"5000", "5000", "5000", {2000, 2000, 2000, 2000}},
          Row{"-7", "x", "2000", {1, 1, 2000, 1}}}) {
        Rig rig(0);
        rig.settings.Set(storage::kUsbioLoop, row.loop);
        rig.settings.Set(storage::kUsbioLatency, row.latency);
        rig.settings.Set(storage::kUsbioSleep, row.sleep);
        // Six cycles with the pedal up, then down until the end; the run ends with the cycle after the press.
        rig.stopAt = 1 << 30;
        rig.atEachPause = [](Rig& r) {
            if (r.Cycles() == 6 && r.script.pressed.empty()) r.script.pressed = {{r.script.now, 1 << 30}};
            if (!r.presses.empty() && r.stopAt == 1 << 30) r.stopAt = r.script.now + 1;
            if (r.Cycles() > 20) r.state.code = -1;  // no press came
        };
        rig.Run();
        ASSERT_EQ(rig.presses.size(), 1u) << row.loop;
        ASSERT_GE(rig.sleeps.size(), 10u);
        EXPECT_EQ(rig.sleeps.front(), 1000);
        const std::vector<int> tail(rig.sleeps.end() - 4, rig.sleeps.end());
        EXPECT_EQ(tail, row.pauses) << "loop " << row.loop;
        for (std::size_t i = 1; i + 4 < rig.sleeps.size(); ++i) EXPECT_EQ(rig.sleeps[i], row.pauses.front());
    }
}

TEST(FootSwitchPoll, SettingsChangedWhilePollingTakeEffectAtTheNextCycle) {
    Rig rig(0);
    rig.stopAt = 1200;
    rig.atEachPause = [](Rig& r) {
        if (r.script.now == 1020) r.settings.Set(storage::kUsbioLoop, "50");
    };
    rig.Run();
    EXPECT_EQ(rig.sleeps, (std::vector<int>{1000, 10, 10, 50, 50, 50, 50}));
}

TEST(FootSwitchPoll, AtMostAHundredReportsAreReadForOneAnswer) {
    Rig rig(0);
    rig.script.answerNever = true;
    rig.script.pressed = {{0, 1 << 30}};  // would be a press if an answer came
    rig.state.lastPin = 1;
    rig.stopAt = 1100;
    rig.Run();
    EXPECT_EQ(rig.script.reads, 10 * devices::kMaxAnswerReads);
    EXPECT_TRUE(rig.presses.empty());
}

TEST(FootSwitchPoll, WrongAnswersBeforeTheRightOneAreSkipped) {
    for (int type : {0, 1}) {
        Rig rig(type);
        rig.script.wrongAnswersPerRequest = 3;
        rig.script.pressed = {{1100, 1200}};
        rig.stopAt = 1500;
        rig.Run();
        EXPECT_EQ(rig.presses, std::vector<int>{1120}) << "type " << type;
    }
}

TEST(FootSwitchPoll, AnUnpluggedSwitchPassesNothingOnAndTheThreadStillEndsWhenTold) {
    for (int type : {0, 1}) {
        Rig rig(type);
        rig.script.unpluggedAt = 1100;
        rig.script.pressed = {{1150, 1250}, {1400, 1500}};
        rig.stopAt = 2000;
        rig.Run();
        EXPECT_TRUE(rig.presses.empty()) << "type " << type;
        EXPECT_EQ(rig.script.now, 2000);  // it kept its pace to the end
        EXPECT_EQ(rig.sleeps.size(), 101u);
        EXPECT_TRUE(rig.messages.empty());
    }
}

TEST(FootSwitchPoll, ANegativeCodeEndsItAfterTheFirstSecond) {
    Rig rig(0);
    rig.bus.devices.clear();
    rig.Run();
    EXPECT_EQ(rig.state.code.load(), -2);
    EXPECT_EQ(rig.sleeps, std::vector<int>{1000});
    EXPECT_TRUE(rig.script.writes.empty());
}

TEST(FootSwitchPoll, NoPressIsPassedOnWhenToldToEndDuringTheLatency) {
    Rig rig(0);
    rig.script.pressed = {{1100, 1300}};
    rig.atEachPause = [](Rig& r) {
        if (r.script.now == 1120) r.state.code = -1;  // the recording went to playback meanwhile
    };
    rig.Run();
    EXPECT_TRUE(rig.presses.empty());
    EXPECT_EQ(rig.script.now, 1120);
}

// The polling thread of the program, with the scripted switch and pauses that only move the test's clock.
TEST(FootSwitch, PollsOnItsOwnThreadAndEndsWhenTold) {
    Script script;
    auto bus = std::make_unique<ScriptedBus>(script);
    bus->devices.push_back({{"/dev/hidraw5", kVendor, 0x0100}, true, 9, 9});
    std::promise<int> pressed;
    devices::FootSwitch::Hooks hooks;
    bool told = false;  // the promise is kept once: at the first press, or -1 when none came in time
    hooks.sleep = [&](int ms) {
        script.now += ms;
        if (script.now > 60000 && !told) {
            told = true;
            pressed.set_value(-1);
        }
    };
    hooks.press = [&] {
        if (!told) {
            told = true;
            pressed.set_value(script.now);
        }
    };
    script.pressed = {{1100, 1200}};
    devices::FootSwitch footSwitch(std::move(bus), hooks);
    EXPECT_EQ(footSwitch.Start(), 0);
    EXPECT_EQ(pressed.get_future().get(), 1120);
    footSwitch.StopAndJoin();
    EXPECT_FALSE(footSwitch.Running());
    EXPECT_EQ(footSwitch.Code(), -1);
    // A new examination finds the switch again and polls afresh.
    EXPECT_EQ(footSwitch.Start(), 0);
    footSwitch.StopAndJoin();
    EXPECT_FALSE(footSwitch.Running());
}

TEST(FootSwitch, RealPausesAreCutShortWhenTheThreadIsToldToEnd) {
    Script script;
    auto bus = std::make_unique<ScriptedBus>(script);
    bus->devices.push_back({{"/dev/hidraw5", kVendor, 0x0120}, true, 65, 65});
    devices::FootSwitch footSwitch(std::move(bus), {});
    EXPECT_EQ(footSwitch.Start(), 1);
    EXPECT_TRUE(footSwitch.Running());
    footSwitch.StopAndJoin();  // inside the one-second start: returns without waiting it out
    EXPECT_FALSE(footSwitch.Running());
}

}  // namespace
