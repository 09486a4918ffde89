/*
 * Builds the request reports, sends them and picks the matching answer out of the input reports to
 * get the pin. Both polls send first and then read through ReadAnswer, which filters by a byte the
 * answer must share with the request. When no answer is accepted, the caller's previous pin comes
 * back, so a lost report does not look like a move of the pedal.
 */
#include "devices/foot_switch_protocol.h"

#include <algorithm>

#include "devices/foot_switch_discover.h"

namespace devices {

namespace {

std::vector<std::uint8_t> Report(int length, std::initializer_list<std::uint8_t> head) {
    std::vector<std::uint8_t> report(static_cast<std::size_t>(std::max(length, 0)), 0);
    std::copy_n(head.begin(), std::min(head.size(), report.size()), report.begin());
    return report;
}

bool Send(FootSwitchState& state, const std::vector<std::uint8_t>& report) {
    return state.device && state.device->Write(report.data(), report.size());
}

// Reads input reports until `answers` accepts one, at most kMaxAnswerReads of them, stopping at the first
// failed read. The accepted report, or an empty one.
template <class Accept>
std::vector<std::uint8_t> ReadAnswer(FootSwitchState& state, std::size_t mustHold, Accept answers) {
    if (!state.device) return {};
    // The buffer holds every byte looked at even when the device's reports are shorter; those stay 0.
    std::vector<std::uint8_t> report(
        std::max(static_cast<std::size_t>(std::max(state.inputLength, 0)), mustHold));
    // Read gets the device's own length, not the buffer's size: with an input length of 9 and
    // mustHold 65, bytes 9 to 64 stay 0 and can still be looked at.
    const std::size_t length = static_cast<std::size_t>(std::max(state.inputLength, 0));
    for (int reads = 0; reads < kMaxAnswerReads; ++reads) {
        // Cleared each time so that a short report does not show bytes of the one before it.
        std::fill(report.begin(), report.end(), 0);
        if (state.device->Read(report.data(), length) <= 0) break;
        if (answers(report)) return report;
    }
    return {};
}

}  // namespace

std::vector<std::uint8_t> ProtocolAReset(int length) {
    return Report(length, {0x00, 0x01, 0xFF});
}

std::vector<std::uint8_t> ProtocolARequest(int length, std::uint8_t sequence) {
    return Report(length, {0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, sequence});
}

std::vector<std::uint8_t> ProtocolBRequest(int length) {
    return Report(length, {0x00, 0x20, 0x01, 0xFF, 0x02, 0xFF});
}

int PollProtocolA(HidBus& bus, FootSwitchState& state, const FootSwitchMessage& message, int previous) {
    if (state.deviceCount == 0) FootSwitchDiscover(bus, state, message);
    Send(state, ProtocolAReset(state.outputLength));
    if (state.deviceCount == 0) FootSwitchDiscover(bus, state, message);
    ++state.sequence;
    // The count wraps within one byte, 255 being followed by 0; a report left over from the poll
    // before carries another number and is passed over.
    const auto sequence = static_cast<std::uint8_t>(state.sequence & 0xFF);
    if (!Send(state, ProtocolARequest(state.outputLength, sequence))) return previous;
    const auto answer = ReadAnswer(
        state, 8, [sequence](const std::vector<std::uint8_t>& report) { return report[7] == sequence; });
    return answer.empty() ? previous : answer[2] & 1;
}

int PollProtocolB(FootSwitchState& state, int previous) {
    const auto request = ProtocolBRequest(state.outputLength);
    Send(state, request);
    // ProtocolBRequest names only the first six bytes, so the tag is 0 on both branches.
    const std::uint8_t tag = request.size() > 64 ? request[64] : 0;
    const auto answer =
        ReadAnswer(state, 65, [tag](const std::vector<std::uint8_t>& report) { return report[64] == tag; });
    return answer.empty() ? previous : answer[3] & 1;
}

}  // namespace devices
