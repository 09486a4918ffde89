#pragma once

#include <QObject>

#include <functional>

namespace platform {

// Runs `work` on the thread of `context` from its event loop ahead of the events already posted there (queued
// signals, redraws, layout requests), at the first turn of the loop; never when `context` is gone by then.
void PostFirst(QObject* context, std::function<void()> work);

}  // namespace platform
