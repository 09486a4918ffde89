/*
 * Turns pin readings into pedal presses. Each cycle fetches the pauses, polls by the type in
 * state.code and compares the pin with state.lastPin, where a change to 0 counts as a press. The
 * code is checked again after the latency and after the loop pause, since another thread can make
 * it negative meanwhile.
 */
#include "devices/foot_switch_poll.h"

#include <algorithm>

#include "devices/foot_switch_protocol.h"
#include "storage/settings.h"

namespace devices {

int ClampFootSwitchPause(int milliseconds) {
    return std::clamp(milliseconds, 1, 2000);
}

FootSwitchTimings ReadFootSwitchTimings(const storage::Settings& settings) {
    return {ClampFootSwitchPause(settings.SettingInt(storage::kUsbioLoop)),
            ClampFootSwitchPause(settings.SettingInt(storage::kUsbioLatency)),
            ClampFootSwitchPause(settings.SettingInt(storage::kUsbioSleep))};
}

void FootSwitchPoll(const FootSwitchPollContext& context) {
    FootSwitchState& state = context.state;
    context.sleep(1000);
    if (state.code.load() < 0) return;
    int pin = state.lastPin;
    for (long long cycle = 1;; ++cycle) {
        FootSwitchTimings timings = context.timings();
        timings = {ClampFootSwitchPause(timings.loop), ClampFootSwitchPause(timings.latency),
                   ClampFootSwitchPause(timings.sleep)};
        const int code = state.code.load();
        if (code == 0)
            pin = PollProtocolA(context.bus, state, context.message, pin);
        else if (code == 1 || code == 2)
            pin = PollProtocolB(state, pin);
        else
            return;
        if (pin != state.lastPin) {
            // Recorded even in the first five cycles: a pin that drops to 0 in cycle 3 and stays
            // there shows no change in cycle 6, so it gives no press until it has been released
            // and pressed again.
            state.lastPin = pin;
            if (pin == 0 && cycle > 5) {
                context.sleep(timings.latency);
                // Told to end during the latency (the recording went to playback): the Enter would land
                // in another mode, so it is not passed on.
                if (state.code.load() < 0) return;
                context.press();
                context.sleep(timings.sleep);
            }
        }
        context.sleep(timings.loop);
        if (state.code.load() < 0) return;
    }
}

}  // namespace devices
