#pragma once
// The handlers of the command table, declared here and defined next to what each command
// works on; the table in dispatcher.cpp gives each one its name.

#include <string_view>

#include "core/dispatcher.hpp"
#include "core/json.hpp"

namespace orvane::core {

// What the shell hands every command besides the payload. The payload never supplies
// these: a member named "state" is just another ignored member.
struct CommandContext {
    EventSink& events;
    ServerProcessState& state;
};

// A handler takes the parsed payload and answers.
using CommandHandler = CallOutcome (*)(const Payload& payload, const CommandContext& context);

struct CommandRow {
    std::string_view name;
    CommandHandler handler;
    CommandLane lane;
    // The argument a payload the JSON reader rejects is refused under; empty for a
    // command that takes none (it ignores its payload).
    std::string_view argument;
};

// The answer `value` as JSON text, or the MSG_JSON_ERROR refusal when it cannot be written.
CallOutcome answer_json(const Json& value);
// A refusal of the call with `text`.
CallOutcome refuse(std::string text);

// Server control (server_commands.cpp).
CallOutcome handle_start_process(const Payload& payload, const CommandContext& context);
CallOutcome handle_stop_process(const Payload& payload, const CommandContext& context);
CallOutcome handle_is_running(const Payload& payload, const CommandContext& context);
// Asset discovery and system inspection (scan_assets.cpp, extract_help.cpp, system_info.cpp).
CallOutcome handle_scan_assets(const Payload& payload, const CommandContext& context);
CallOutcome handle_extract_help(const Payload& payload, const CommandContext& context);
CallOutcome handle_get_system_info(const Payload& payload, const CommandContext& context);

}  // namespace orvane::core
