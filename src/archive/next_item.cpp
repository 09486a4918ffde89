/*
 * Scans items that stand in order of id, not of next_try, so NextToWork can stop at the first one
 * due while NextDue has to compare them all.
 */
#include "archive/next_item.h"

namespace archive {

std::optional<OutboxItem> NextToWork(const std::vector<OutboxItem>& items, WallClock::time_point now) {
    for (const OutboxItem& item : items) {
        if (item.next_try <= now) return item;
    }
    return std::nullopt;
}

std::optional<WallClock::time_point> NextDue(const std::vector<OutboxItem>& items) {
    std::optional<WallClock::time_point> due;
    for (const OutboxItem& item : items) {
        if (!due || item.next_try < *due) due = item.next_try;
    }
    return due;
}

}  // namespace archive
