// The polite end of a console program on Windows: Ctrl+C on its console, which every
// program started with CREATE_NO_WINDOW has (without a window). A program can only send
// Ctrl+C to the console it is attached to, so this one attaches to the child's console
// for the moment of sending and leaves it again; it ignores the Ctrl+C it sends to itself.

#include <windows.h>

#include "platform/windows/process_windows.hpp"

namespace orvane::platform::win {

namespace {

// Handlers run newest first: this one keeps the Ctrl+C meant for the child from reaching
// the program's own handlers (which would take it as a request to end the program). The
// program has no console of its own to take Ctrl+C from, so nothing else is lost.
BOOL WINAPI swallow_interrupt(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }

}  // namespace

bool interrupt_console(std::uint32_t pid) {
    static const bool swallowing = SetConsoleCtrlHandler(swallow_interrupt, TRUE) != 0;
    if (!swallowing) return false;  // the Ctrl+C would end this program as well

    const std::lock_guard lock(handles_mutex());
    const DWORD streams[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    HANDLE saved[3];
    for (int i = 0; i < 3; ++i) saved[i] = GetStdHandle(streams[i]);
    // A console of this program's own (a test run from a console) is joined again after.
    const bool had_console = GetConsoleCP() != 0;
    FreeConsole();
    const bool sent = AttachConsole(pid) && GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    FreeConsole();
    if (had_console) AttachConsole(ATTACH_PARENT_PROCESS);
    for (int i = 0; i < 3; ++i) SetStdHandle(streams[i], saved[i]);
    return sent;
}

}  // namespace orvane::platform::win
