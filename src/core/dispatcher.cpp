#include "core/dispatcher.hpp"

#include <exception>

#include "core/commands.hpp"
#include "core/messages.hpp"

namespace orvane::core {
namespace {

// The command table: one row per command the page may call.
constexpr CommandRow COMMAND_TABLE[] = {
    {"start_process", handle_start_process, CommandLane::Quick},
    {"stop_process", handle_stop_process, CommandLane::Quick},
    {"is_running", handle_is_running, CommandLane::Quick},
    {"scan_assets", handle_scan_assets, CommandLane::Long},
    {"extract_help", handle_extract_help, CommandLane::Long},
    {"get_system_info", handle_get_system_info, CommandLane::Quick},
};

// A payload that is no JSON text is taken as null: every key is then missing.
Json parse_payload(const std::string& payload_json) {
    Json payload = Json::parse(payload_json, nullptr, false);
    if (payload.is_discarded()) return Json();
    return payload;
}

}  // namespace

CallOutcome answer_json(const Json& value) {
    try {
        return CallOutcome{true, value.dump()};
    } catch (const Json::exception& error) {
        return CallOutcome{false, msg_json_error(error.what())};
    }
}

CallOutcome refuse(std::string text) { return CallOutcome{false, std::move(text)}; }

Dispatcher::Dispatcher(EventSink& events, ServerProcessState& state) : events_(events), state_(state) {}

std::optional<CommandTask> Dispatcher::match(std::string_view name) const {
    std::optional<MatchedCommand> matched = match_with_lane(name);
    if (!matched) return std::nullopt;
    return std::move(matched->task);
}

std::optional<MatchedCommand> Dispatcher::match_with_lane(std::string_view name) const {
    for (const CommandRow& row : COMMAND_TABLE) {
        if (row.name != name) continue;
        const CommandHandler handler = row.handler;
        const std::string_view command = row.name;
        EventSink* events = &events_;
        ServerProcessState* state = &state_;
        CommandTask task([handler, command, events, state](const std::string& payload_json) {
            try {
                const Json payload = parse_payload(payload_json);
                return handler(payload, CommandContext{*events, *state});
            } catch (const std::exception& error) {
                return refuse(msg_command_failed(command, error.what()));
            }
        });
        return MatchedCommand{std::move(task), row.lane};
    }
    return std::nullopt;
}

CallOutcome Dispatcher::call(std::string_view name, const std::string& payload_json) const {
    const std::optional<CommandTask> task = match(name);
    if (!task) return refuse(command_not_found(name));
    return (*task)(payload_json);
}

std::string command_not_found(std::string_view name) { return msg_command_not_found(name); }

}  // namespace orvane::core
