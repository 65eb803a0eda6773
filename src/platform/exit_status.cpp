/*
 * Turns an ExitStatus into a short text: the exit code when the process exited, otherwise the
 * signal number, followed by its usual name when signal_name knows it.
 */
#include "platform/process.hpp"

namespace orvane::platform {
namespace {

// The usual descriptions of the standard signals (the numbering of Linux, which the
// POSIX systems share for these).
const char* signal_name(int signal) {
    switch (signal) {
    case 1: return "Hangup";
    case 2: return "Interrupt";
    case 3: return "Quit";
    case 4: return "Illegal instruction";
    case 5: return "Trace/breakpoint trap";
    case 6: return "Aborted";
    case 7: return "Bus error";
    case 8: return "Floating point exception";
    case 9: return "Killed";
    case 10: return "User defined signal 1";
    case 11: return "Segmentation fault";
    case 12: return "User defined signal 2";
    case 13: return "Broken pipe";
    case 14: return "Alarm clock";
    case 15: return "Terminated";
    // Signals above 15 get no name, and describe then gives only the number.
    default: return nullptr;
    }
}

}  // namespace

std::string ExitStatus::describe() const {
    if (exited) return "exit code " + std::to_string(code);
    // With no signal number recorded, only the word "terminated" is given.
    if (signal == 0) return "terminated";
    std::string text = "terminated by signal " + std::to_string(signal);
    // Signal 9 gives "terminated by signal 9 (Killed)"; signal 42 gives "terminated by signal 42".
    if (const char* name = signal_name(signal)) text += std::string(" (") + name + ")";
    return text;
}

}  // namespace orvane::platform
