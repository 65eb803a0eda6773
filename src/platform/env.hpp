#pragma once
// The process environment and the path rules of the platform the program runs on.

#include <optional>
#include <string>
#include <vector>

namespace orvane::platform {

// Which family of data tables applies (drive letters and ".exe" names, or POSIX ones).
enum class OsFamily { Windows, Posix };
OsFamily os_family();

// The value of an environment variable when it is set and valid Unicode text.
std::optional<std::string> env_text(const char* name);

// The process's current directory, when it can be read.
std::optional<std::string> current_dir();

// Joins one component to a path with the platform's separator (none added when the path
// already ends with one, or is empty).
std::string path_join(const std::string& base, const std::string& component);

// The platform's program search for a bare name (one without a path separator):
// POSIX: each folder of PATH in order (an empty piece is the current directory), the
// first regular file there that may be executed. Windows: its own rules (PATHEXT).
// std::nullopt when nothing is found or PATH is unset.
std::optional<std::string> find_program(const std::string& name);

}  // namespace orvane::platform
