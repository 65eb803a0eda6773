#pragma once

namespace orvane::shell {

// Exit code of every failed start-up.
inline constexpr int EXIT_CODE_CONTEXT_PANIC = 101;

inline constexpr char MSG_CONTEXT_THREAD_FAILED[] = "unable to create thread with 8MiB stack";
inline constexpr char MSG_CONTEXT_PANICKED[] = "creating the application context panicked\n";
inline constexpr char MSG_SETUP_FAILED[] = "Failed to setup app: ";
inline constexpr char MSG_SETUP_HOOK_ERROR[] = "error encountered during setup hook: ";
// After MSG_SETUP_FAILED when no window can be shown at all, then Qt's own words.
inline constexpr char MSG_NO_WINDOW_SYSTEM[] = "the window system cannot be reached: ";
inline constexpr char MSG_RUN_FAILED[] = "error while running the Orvane application: ";

// The whole life of the program: start-up, the event loop, the end. Answers the exit
// code.
int run();

}  // namespace orvane::shell
