#pragma once

#include <optional>
#include <vector>

#include "archive/outbox_item.h"

namespace archive {

// The item to work on now: the first in the outbox's order whose time has come, to be sent (waiting or
// failed) or to have the archive asked for its commitment (stored, and not asked yet or the answer is
// overdue). An item that failed waits for its own next try while the items after it go ahead.
std::optional<OutboxItem> NextToWork(const std::vector<OutboxItem>& items, WallClock::time_point now);

// When the next item falls due (the earliest next try); nothing when the outbox is empty.
std::optional<WallClock::time_point> NextDue(const std::vector<OutboxItem>& items);

}  // namespace archive
