/*
 * Doubles the wait in a loop that ends at the cap, so large counts cannot overflow: 8 failures
 * reach 640 s and return 600.
 */
#include "archive/retry_delay.h"

namespace archive {

std::chrono::seconds RetryDelay(int failures) {
    constexpr std::chrono::seconds kFirst{5};
    constexpr std::chrono::seconds kLongest{600};
    std::chrono::seconds delay = kFirst;
    for (int i = 1; i < failures && delay < kLongest; ++i) delay *= 2;
    return delay < kLongest ? delay : kLongest;
}

}  // namespace archive
