#pragma once

#include <optional>
#include <vector>

#include "archive/outbox_item.h"

namespace archive {

// The item to send now: the first in the outbox's order that is waiting or failed and whose time has come.
// An item that failed waits for its own next try while the items after it go ahead.
std::optional<OutboxItem> NextToSend(const std::vector<OutboxItem>& items, WallClock::time_point now);

// When the next item falls due (the earliest next try of the items not yet stored); nothing when none is
// left to send.
std::optional<WallClock::time_point> NextDue(const std::vector<OutboxItem>& items);

}  // namespace archive
