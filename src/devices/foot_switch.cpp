/*
 * Finds the pedal on the caller's thread, then lets one worker poll it until the shared code,
 * which is both device type and end signal, turns negative.
 */
#include "devices/foot_switch.h"

#include <chrono>

#include "devices/foot_switch_discover.h"

namespace devices {

FootSwitch::FootSwitch(std::unique_ptr<HidBus> bus, Hooks hooks)
    : m_bus(std::move(bus)), m_hooks(std::move(hooks)) {}

FootSwitch::~FootSwitch() {
    StopAndJoin();
}

int FootSwitch::Start() {
    // One polling thread at a time: the device and its state belong to it while it runs.
    StopAndJoin();
    // Replaces the -1 left by StopAndJoin.
    m_state.code = FootSwitchDiscover(*m_bus, m_state, m_hooks.message);
    m_worker.start([this] {
        FootSwitchPollContext context{
            *m_bus,
            m_state,
            m_hooks.timings ? m_hooks.timings : [] { return FootSwitchTimings{}; },
            m_hooks.sleep ? m_hooks.sleep : std::function<void(int)>([this](int ms) {
                m_worker.waitFor(std::chrono::milliseconds(ms));
            }),
            m_hooks.press ? m_hooks.press : [] {},
            m_hooks.message,
        };
        FootSwitchPoll(context);
    });
    return m_state.code.load();
}

void FootSwitch::Stop() {
    // Set before the worker is woken, so that a pause cut short is followed by a check that
    // already sees the negative code.
    m_state.code = -1;
    m_worker.requestStop();
}

void FootSwitch::StopAndJoin() {
    Stop();
    m_worker.join();
}

}  // namespace devices
