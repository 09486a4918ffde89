#pragma once

#include <mutex>
#include <utility>

namespace platform {

// A value that one thread sets and others read whole, such as a path shared between the user interface
// and a worker: every read is a copy taken under the lock.
template <class T>
class Guarded {
public:
    T get() const {
        std::lock_guard lock(m_mutex);
        return m_value;
    }
    void set(T value) {
        std::lock_guard lock(m_mutex);
        m_value = std::move(value);
    }

private:
    mutable std::mutex m_mutex;
    T m_value{};
};

}  // namespace platform
