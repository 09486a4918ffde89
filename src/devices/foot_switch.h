#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "devices/foot_switch_device.h"
#include "devices/foot_switch_poll.h"
#include "devices/foot_switch_state.h"
#include "platform/worker_thread.h"

namespace devices {

// The foot switch for the whole run: its discovery state and its polling thread. Owned by the main window;
// all calls come from the user interface thread.
class FootSwitch {
public:
    struct Hooks {
        // One pedal press (on the polling thread): the owner turns it into an Enter key for its window.
        std::function<void()> press;
        // A message for the examiner (on either thread): the owner shows it from the user interface thread.
        FootSwitchMessage message;
        // The three pauses, read afresh every cycle (the settings the examiner may change meanwhile).
        std::function<FootSwitchTimings()> timings;
        // Stands in for the thread's pauses in tests; empty in the program (real pauses, cut short when the
        // thread is told to end).
        std::function<void(int milliseconds)> sleep;
    };

    FootSwitch(std::unique_ptr<HidBus> bus, Hooks hooks);
    ~FootSwitch();  // tells the thread to end and waits for it
    FootSwitch(const FootSwitch&) = delete;
    FootSwitch& operator=(const FootSwitch&) = delete;

    // The examination start: a polling thread still running is told to end and waited for, then
    // FootSwitchDiscover sets FootSwitchCode and a new polling thread starts (it ends after its first
    // second when no foot switch was found). Returns FootSwitchCode.
    int Start();

    // FootSwitchCode = -1: the thread ends at its next check. Does not wait.
    void Stop();

    // Stop() and wait until the thread has ended (shutdown).
    void StopAndJoin();

    int Code() const { return m_state.code.load(); }
    bool Running() const { return m_alive.load(); }

private:
    std::unique_ptr<HidBus> m_bus;
    Hooks m_hooks;
    FootSwitchState m_state;
    std::atomic<bool> m_run{false};
    std::atomic<bool> m_alive{false};
    platform::WorkerThread m_worker{m_run, m_alive};
};

}  // namespace devices
