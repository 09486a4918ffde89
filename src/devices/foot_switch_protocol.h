#pragma once

#include <cstdint>
#include <vector>

#include "devices/foot_switch_device.h"
#include "devices/foot_switch_state.h"

namespace devices {

// The reports the foot switches are polled with, report ID first, `length` bytes each (every byte not
// named is 0; a length too short for a named byte cuts it off).
std::vector<std::uint8_t> ProtocolAReset(int length);                           // 00 01 FF
std::vector<std::uint8_t> ProtocolARequest(int length, std::uint8_t sequence);  // 00 03 00 00 00 00 00 s
std::vector<std::uint8_t> ProtocolBRequest(int length);                         // 00 20 01 FF 02 FF

// At most this many input reports are looked at for the answer to one request.
inline constexpr int kMaxAnswerReads = 100;

// One poll of a type-0 device: the reset report, then a read command tagged with the next sequence
// byte, then input reports until the one carrying that byte at offset 7; the pin is bit 0 of its byte 2.
// With no device found yet, discovery runs first. Without an answer the pin is `previous`.
int PollProtocolA(HidBus& bus, FootSwitchState& state, const FootSwitchMessage& message, int previous);

// One poll of a type-1 or type-2 device: the request, then input reports until one whose byte 64 equals
// that of the request (0); the pin is bit 0 of its byte 3. Without an answer the pin is `previous`.
int PollProtocolB(FootSwitchState& state, int previous);

}  // namespace devices
