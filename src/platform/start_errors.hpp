#pragma once
// The texts of a start that failed, when the system's own words would mislead: a missing
// working folder or interpreter both read "No such file or directory" otherwise. Each
// text names what is missing and keeps the system's text (or its " (os error N)") after.

#include <chrono>
#include <string>
#include <string_view>

namespace orvane::platform {

inline constexpr std::string_view MSG_START_FOLDER_HEAD = "Cannot enter the working folder ";
inline constexpr std::string_view MSG_START_INTERPRETER_HEAD = "Cannot run the script: its interpreter ";
inline constexpr std::string_view MSG_START_LOADER_HEAD = "Cannot run the program: its loader ";
inline constexpr std::string_view MSG_START_MISSING_TAIL = " does not exist";
inline constexpr std::string_view MSG_START_TIMED_OUT_HEAD = "The program did not start within ";
inline constexpr std::string_view MSG_START_TIMED_OUT_TAIL =
    " s (the file system that holds it may not be answering) and was ended";
inline constexpr std::string_view MSG_START_NO_FORKER =
    "Cannot start programs: the thread that starts them could not be made: ";

// "Cannot enter the working folder F: " + the system's text.
std::string working_folder_error(std::string_view folder, std::string_view system_text);
// "Cannot run the script: its interpreter P does not exist (os error N)".
std::string interpreter_missing_error(std::string_view interpreter, int error);
// "Cannot run the program: its loader P does not exist (os error N)".
std::string loader_missing_error(std::string_view loader, int error);
// "The program did not start within N s (...) and was ended".
std::string start_timed_out_error(std::chrono::milliseconds limit);

// A duration as whole or decimal seconds without trailing zeros: 30000 ms -> "30", 1500 -> "1.5".
std::string seconds_text(std::chrono::milliseconds duration);

}  // namespace orvane::platform
