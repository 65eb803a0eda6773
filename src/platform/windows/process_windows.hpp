#pragma once
// Windows process details shared by the platform layer and its Windows tests.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/process.hpp"

namespace orvane::platform::win {

// The flag every program the core starts gets, so that no console window shows.
inline constexpr unsigned long CREATE_NO_WINDOW_FLAG = 0x08000000;

struct SpawnOptions {
    unsigned long creation_flags = CREATE_NO_WINDOW_FLAG;
    // Place the process in a job object of its own before it runs, so that ending the
    // job ends everything it started. When the system refuses (an enclosing job that
    // forbids nesting), the process runs outside any job and end_tree falls back to
    // taskkill.
    bool job = true;
};

SpawnResult spawn_with(const SpawnSpec& spec, const SpawnOptions& options);

// True when the process object runs inside its own job.
bool in_own_job(const Process& process);

// The arguments of the fallback tree end: taskkill /pid N /T /F.
std::vector<std::string> taskkill_arguments(std::uint32_t pid);

}  // namespace orvane::platform::win
