#pragma once
// The help run: a chosen executable run once with "--help", its output handed back.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/json.hpp"

namespace orvane::core {

inline constexpr std::string_view HELP_FLAG = "--help";
inline constexpr std::string_view MSG_NO_BINARY_PATH = "No binary path provided";
inline constexpr std::string_view MSG_EMPTY_HELP = "Empty output returned from --help";
inline constexpr std::string_view MSG_PROGRAM_NOT_FOUND = "program not found";
inline constexpr std::string_view MSG_NO_FILE_NAME = "program path has no file name";
// A run still going after this long is ended, whatever it started with it.
inline constexpr std::chrono::milliseconds HELP_TIME_LIMIT{30000};
// The most a help run keeps of the program's output (the real server prints about 23 KiB).
// A program that prints more is ended at once.
inline constexpr std::size_t HELP_OUTPUT_CAP = 4u << 20;

struct HelpResult {
    bool success = false;
    std::string output;  // on success: standard output then standard error, as printed
    std::string error;   // on failure
};

// {"output":...,"success":true} or {"error":...,"success":false}: the member that does not
// apply is left out.
Json to_json(const HelpResult& result);

// The text of a run that was ended after `limit`.
std::string help_timeout_text(std::chrono::milliseconds limit);

// The text of a run that was ended because its output passed `cap` bytes.
std::string help_overflow_text(std::size_t cap);

// Runs `binary_path` (unchanged, not trimmed) with "--help" and standard input empty.
HelpResult extract_help(const std::string& binary_path, std::chrono::milliseconds limit = HELP_TIME_LIMIT,
                        std::size_t cap = HELP_OUTPUT_CAP);

}  // namespace orvane::core
