#pragma once
// Windows process details shared by the platform layer and its Windows tests.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/process.hpp"

namespace orvane::platform::win {

// The flag every program the core starts gets, so that no console window shows.
inline constexpr unsigned long CREATE_NO_WINDOW_FLAG = 0x08000000;

// How long the fallback tree end waits for taskkill before it ends taskkill itself.
inline constexpr std::chrono::milliseconds TASKKILL_LIMIT{10000};

struct SpawnOptions {
    unsigned long creation_flags = CREATE_NO_WINDOW_FLAG;
    // Place the process in a job object of its own before it runs, so that ending the
    // job ends everything it started. When the system refuses (an enclosing job that
    // forbids nesting), the process runs outside any job and end_tree falls back to
    // taskkill.
    bool job = true;
    // The program of that fallback, run as `taskkill /pid N /T /F`; empty: the system's
    // own taskkill.exe. Tests give a stand-in that records what it was given.
    std::string taskkill;
};

SpawnResult spawn_with(const SpawnSpec& spec, const SpawnOptions& options);

// True when the process object runs inside its own job.
bool in_own_job(const Process& process);

// The lock under which handles are made inheritable for a child and the program's own
// standard handles may change: a child started meanwhile inherits nothing it should not.
std::mutex& handles_mutex();

// The polite request to end: Ctrl+C to every process attached to the console of `pid`, as
// a user at that console gives it (the console programs it started share it). False when
// it has no console that can be reached. This program is attached to that console for the
// moment of sending, and ignores the Ctrl+C itself.
bool interrupt_console(std::uint32_t pid);

}  // namespace orvane::platform::win
