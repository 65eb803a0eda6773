#pragma once
// The records of the server commands and their JSON forms.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json.hpp"

namespace orvane::core {

// Argument "params" of start_process.
struct StartParams {
    std::string binary_path;         // "binaryPath": used unchanged
    std::vector<std::string> args;   // "args": one argument per element
    std::optional<std::string> cwd;  // "cwd": missing or null: the program's folder
};

// Decodes "params": an object (members of other names ignored) or an array of exactly
// three elements (path, args, cwd). Answers the detail text of a failure, or
// std::nullopt when `out` was filled.
std::optional<std::string> decode_start_params(const Payload& value, StartParams& out);

// Answer of start_process; every key is written, null for an absent value.
struct StartResult {
    bool success = false;
    std::optional<std::uint32_t> pid;
    std::optional<std::string> error;
};
Json to_json(const StartResult& result);

// Answer of stop_process; every key is written, null for an absent value.
struct StopResult {
    bool success = false;
    std::optional<std::string> error;
    std::optional<std::string> message;
};
Json to_json(const StopResult& result);

}  // namespace orvane::core
