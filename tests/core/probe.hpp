#pragma once
// What the portable tests need to know of a child process, and the stand-in server they
// start: one implementation per system (probe_linux.cpp, probe_windows.cpp).

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace orvane::test {

// The stand-in server (tests/fixtures/standin_switches.hpp) and the arguments that go
// before its switches.
std::string server_standin();
std::vector<std::string> server_standin_prefix();

// True when the process is gone or has ended (a zombie nobody has reaped yet counts).
bool process_ended(long pid);

template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

inline bool wait_ended(long pid, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    return eventually([&] { return process_ended(pid); }, limit);
}

}  // namespace orvane::test
