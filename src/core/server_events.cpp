/*
 * Turns the server's log lines and status reports into their JSON event payloads, builds the
 * status for each way a server can end, and sends events so that a failing sink never reaches the
 * sender.
 */
#include "core/server_events.hpp"

#include <exception>

#include "core/messages.hpp"

namespace orvane::core {

// Any value other than Stdout names stderr.
std::string_view log_stream_name(LogStreamType type) { return type == LogStreamType::Stdout ? LOG_STDOUT : LOG_STDERR; }

Json to_json(const LogPayload& payload) {
    Json json = Json::object();
    json["type"] = log_stream_name(payload.type);
    json["text"] = payload.text;
    return json;
}

Json to_json(const StatusPayload& payload) {
    Json json = Json::object();
    json["state"] = payload.state;
    if (payload.exit_code) json["exitCode"] = *payload.exit_code;
    if (payload.error) json["error"] = *payload.error;
    if (payload.pid) json["pid"] = *payload.pid;
    return json;
}

StatusPayload stopped_by_request(std::uint32_t pid) {
    // Exit code 0 is reported whatever the stopped tree's real status was.
    return StatusPayload{std::string(STATUS_STOPPED), 0, std::nullopt, pid};
}

StatusPayload ended_by_itself(const platform::ExitStatus& status, std::uint32_t pid) {
    if (status.exited) return StatusPayload{std::string(STATUS_STOPPED), status.code, std::nullopt, pid};
    // Not a normal exit, so there is no exit code, and the error text comes from the status
    // itself.
    return StatusPayload{std::string(STATUS_ERROR), std::nullopt, status.describe(), pid};
}

void emit_ignoring_failure(EventSink& events, std::string_view name, const Json& payload) {
    try {
        (void)events.emit(name, payload);
    } catch (const std::exception&) {
        // The sender goes on: a lost event must not stop a reader or a stop.
    }
}

}  // namespace orvane::core
