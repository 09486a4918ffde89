#pragma once

// A foot switch played from a script: its pin follows a clock of the test's own, every report written is
// kept, answers and failures are scripted, and unplugging is a moment on that clock.

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "devices/foot_switch_device.h"

namespace testing_foot_switch {

using Bytes = std::vector<std::uint8_t>;

struct Script {
    int now = 0;                               // the test's clock, ms; moved by the poll's pauses
    int type = 0;                              // which protocol the device answers
    std::vector<std::pair<int, int>> pressed;  // [from, to) spans in which the pedal is down
    int unpluggedAt = -1;                      // from then on every write and read fails
    int wrongAnswersPerRequest = 0;            // reports carrying another tag before the answer
    bool answerNever = false;                  // only wrong reports, however many are read
    int reads = 0;
    std::vector<Bytes> writes;

    int Pin() const {
        for (const auto& [from, to] : pressed)
            if (now >= from && now < to) return 0;
        return 1;
    }
    bool Unplugged() const { return unpluggedAt >= 0 && now >= unpluggedAt; }
};

class ScriptedDevice : public devices::FootSwitchDevice {
public:
    ScriptedDevice(Script& script, int inputLength, int outputLength)
        : m_script(script), m_input(inputLength), m_output(outputLength) {}

    bool Write(const std::uint8_t* report, std::size_t length) override {
        if (m_script.Unplugged()) return false;
        m_script.writes.emplace_back(report, report + length);
        m_wrongLeft = m_script.wrongAnswersPerRequest;
        return true;
    }

    int Read(std::uint8_t* report, std::size_t length) override {
        ++m_script.reads;
        if (m_script.Unplugged()) return -1;
        if (m_script.writes.empty()) return 0;
        Bytes answer(std::max<std::size_t>(length, 65), 0);
        const Bytes& request = m_script.writes.back();
        const bool wrong = m_script.answerNever || m_wrongLeft-- > 0;
        if (m_script.type == 0) {
            const std::uint8_t tag = request.size() > 7 ? request[7] : 0;
            answer[7] = static_cast<std::uint8_t>(wrong ? tag + 1 : tag);
            answer[2] = static_cast<std::uint8_t>(0xFE | m_script.Pin());  // only bit 0 is the pin
        } else {
            answer[64] = wrong ? 1 : 0;
            answer[3] = static_cast<std::uint8_t>(0xFE | m_script.Pin());
        }
        std::copy_n(answer.begin(), length, report);
        return static_cast<int>(length);
    }

    int InputReportLength() const override { return m_input; }
    int OutputReportLength() const override { return m_output; }

private:
    Script& m_script;
    int m_input;
    int m_output;
    int m_wrongLeft = 0;
};

struct ListedDevice {
    devices::HidDeviceInfo info;
    bool openable = true;
    int inputLength = 9;
    int outputLength = 9;
};

class ScriptedBus : public devices::HidBus {
public:
    explicit ScriptedBus(Script& script) : m_script(script) {}
    bool initWorks = true;
    std::vector<ListedDevice> devices;
    std::vector<std::string> opened;  // every successful open, in order

    bool Init() override { return initWorks; }
    std::vector<devices::HidDeviceInfo> Enumerate() override {
        std::vector<devices::HidDeviceInfo> list;
        for (const auto& device : devices) list.push_back(device.info);
        return list;
    }
    std::unique_ptr<devices::FootSwitchDevice> Open(const std::string& path) override {
        for (const auto& device : devices) {
            if (device.info.path != path || !device.openable) continue;
            opened.push_back(path);
            return std::make_unique<ScriptedDevice>(m_script, device.inputLength, device.outputLength);
        }
        return nullptr;
    }

private:
    Script& m_script;
};

}  // namespace testing_foot_switch
