/*
 * Finds a page call by exact name in a fixed table and wraps it as a task. The task reads the
 * payload's JSON text, runs the row's handler with a context holding the dispatcher's event sink
 * and server state, and turns any std::exception into a refusal that names the command. Handlers
 * answer through answer_json or refuse, so every path ends in a CallOutcome carrying either JSON
 * text or refusal text.
 */
#include "core/dispatcher.hpp"

#include <exception>

#include "core/args.hpp"
#include "core/commands.hpp"
#include "core/messages.hpp"

namespace orvane::core {
namespace {

// The command table: one row per command the page may call.
constexpr CommandRow COMMAND_TABLE[] = {
    {"start_process", handle_start_process, CommandLane::Quick, "params"},
    {"stop_process", handle_stop_process, CommandLane::Quick, ""},
    {"is_running", handle_is_running, CommandLane::Quick, ""},
    {"scan_assets", handle_scan_assets, CommandLane::Long, "customSearchDirs"},
    {"extract_help", handle_extract_help, CommandLane::Long, "binaryPath"},
    {"get_system_info", handle_get_system_info, CommandLane::Quick, ""},
};

// The payload read, or the refusal: too large to read, or rejected by the JSON reader
// (refused under the command's argument with the reader's own words). A command without
// arguments takes any payload as null.
std::optional<Payload> parse_payload(const std::string& payload_json, const CommandRow& row, std::string& refusal) {
    // An over-large payload is refused before its contents are looked at, whatever the command.
    ReadPayload read = read_payload(payload_json);
    if (read.too_large) {
        refusal = msg_payload_too_large(row.name);
        return std::nullopt;
    }
    if (read.value) return std::move(read.value);
    // A command with an empty argument name takes even unreadable text, such as "{", as a null
    // payload, since it reads nothing from it.
    if (row.argument.empty()) return Payload();
    refusal = msg_invalid_args(row.argument, row.name, read.reader_text);
    return std::nullopt;
}

}  // namespace

// Serialising can throw a Json::exception; it comes back as a refusal with the library's message
// instead of escaping the call.
CallOutcome answer_json(const Json& value) {
    try {
        return CallOutcome{true, value.dump()};
    } catch (const Json::exception& error) {
        return CallOutcome{false, msg_json_error(error.what())};
    }
}

CallOutcome refuse(std::string text) { return CallOutcome{false, std::move(text)}; }

Dispatcher::Dispatcher(EventSink& events, ServerProcessState& state) : events_(events), state_(state) {}

std::optional<MatchedCommand> Dispatcher::match_with_lane(std::string_view name) const {
    for (const CommandRow& row : COMMAND_TABLE) {
        if (row.name != name) continue;
        // The task captures pointers rather than the dispatcher. The row lives in the static
        // table, but the sink and state belong to the caller, so the task must run while they
        // still live.
        const CommandRow* found = &row;
        const std::string_view command = row.name;
        EventSink* events = &events_;
        ServerProcessState* state = &state_;
        CommandTask task([found, command, events, state](const std::string& payload_json) {
            try {
                std::string refusal;
                const std::optional<Payload> payload = parse_payload(payload_json, *found, refusal);
                if (!payload) return refuse(std::move(refusal));
                return found->handler(*payload, CommandContext{*events, *state});
            } catch (const std::exception& error) {
                return refuse(msg_command_failed(command, error.what()));
            }
        });
        return MatchedCommand{std::move(task), row.lane};
    }
    return std::nullopt;
}

}  // namespace orvane::core
