#pragma once

#include <functional>

#include "devices/foot_switch_device.h"
#include "devices/foot_switch_state.h"

namespace storage {
class Settings;
}

namespace devices {

// The three pauses of a poll cycle, in milliseconds.
struct FootSwitchTimings {
    int loop = 10;     // between cycles
    int latency = 20;  // before a press is passed on
    int sleep = 500;   // after a press: one pedal press never gives two stills
};

// A setting outside 1 ... 2000 ms is taken as the nearer end.
int ClampFootSwitchPause(int milliseconds);

// The three settings as they are now, each clamped.
FootSwitchTimings ReadFootSwitchTimings(const storage::Settings& settings);

// What the polling loop works with. `sleep` pauses the thread (the program's wakes early when the thread
// is told to end; the tests' moves a clock of their own); `press` passes one pedal press on.
struct FootSwitchPollContext {
    HidBus& bus;
    FootSwitchState& state;
    std::function<FootSwitchTimings()> timings;  // read afresh every cycle
    std::function<void(int milliseconds)> sleep;
    std::function<void()> press;
    FootSwitchMessage message;
};

// The polling thread's body: one second's wait, then one cycle after the other, each polling the pin by
// the device type's protocol. The pin going from released to pressed is one press, passed on after the
// latency and followed by the dead time; the first five cycles pass nothing on, so a pedal held at the
// start or a settling pin takes no still. Returns when `state.code` is negative at the start or the end
// of a cycle (or is no known type).
void FootSwitchPoll(const FootSwitchPollContext& context);

}  // namespace devices
