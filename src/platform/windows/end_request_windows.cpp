#include "platform/end_request.hpp"

#include <windows.h>

#include <mutex>
#include <utility>

namespace orvane::platform {
namespace {

std::mutex handler_mutex;
std::function<void()> end_handler;
bool fired = false;

// Runs on a thread the system makes for the event. Returning TRUE tells the system the
// event is handled; the program then ends through its own Quit.
BOOL WINAPI on_console_event(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: {
        std::function<void()> handler;
        {
            std::lock_guard lock(handler_mutex);
            if (fired) return TRUE;
            fired = true;
            handler = end_handler;
        }
        if (handler) handler();
        return TRUE;
    }
    default: return FALSE;
    }
}

}  // namespace

bool on_end_request(std::function<void()> handler) {
    {
        std::lock_guard lock(handler_mutex);
        end_handler = std::move(handler);
    }
    return SetConsoleCtrlHandler(on_console_event, TRUE) != 0;
}

}  // namespace orvane::platform
