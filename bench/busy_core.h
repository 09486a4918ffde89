#pragma once

// One core kept busy by a second process, for the benchmarks' "machine busy" cases: a shell spinning
// until it is killed. Spawned rather than forked: a forked copy of the benchmark would share its memory
// copy-on-write for as long as it spins, and every write the measured program made would copy a page.

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

extern char** environ;

class BusyCore {
public:
    BusyCore() {
        char* const argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                              const_cast<char*>("while :; do :; done"), nullptr};
        if (posix_spawnp(&m_pid, "sh", nullptr, nullptr, argv, environ) != 0) m_pid = -1;
    }
    ~BusyCore() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    BusyCore(const BusyCore&) = delete;
    BusyCore& operator=(const BusyCore&) = delete;
    bool running() const { return m_pid > 0; }

private:
    pid_t m_pid = -1;
};
