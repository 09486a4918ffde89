#pragma once

#include <chrono>

namespace archive {

// How long to wait before the next attempt after `failures` failed attempts in a row (1 or more): 5 s after
// the first, doubling with each further failure up to 10 minutes.
std::chrono::seconds RetryDelay(int failures);

}  // namespace archive
