#pragma once
// Every fixed text of the commands and of the call refusals, once. Texts made of pieces
// keep each piece here and are put together by the functions below.

#include <initializer_list>
#include <string>
#include <string_view>

namespace orvane::core {

// "Command " + name + " not found": the dispatcher does not know the name.
inline constexpr std::string_view MSG_COMMAND_NOT_FOUND_HEAD = "Command ";
inline constexpr std::string_view MSG_COMMAND_NOT_FOUND_TAIL = " not found";

// "Command " + name + " not allowed by ACL": the shell's permission list refuses it.
inline constexpr std::string_view MSG_NOT_ALLOWED_HEAD = "Command ";
inline constexpr std::string_view MSG_NOT_ALLOWED_TAIL = " not allowed by ACL";

// "invalid args `" + key + "` for command `" + command + "`: " + detail.
inline constexpr std::string_view MSG_INVALID_ARGS_HEAD = "invalid args `";
inline constexpr std::string_view MSG_INVALID_ARGS_COMMAND = "` for command `";
inline constexpr std::string_view MSG_INVALID_ARGS_DETAIL = "`: ";

// "command " + command + " missing required key " + key.
inline constexpr std::string_view MSG_MISSING_KEY_HEAD = "command ";
inline constexpr std::string_view MSG_MISSING_KEY_KEY = " missing required key ";

// "JSON error: " + the JSON writer's message: an answer that cannot be written.
inline constexpr std::string_view MSG_JSON_ERROR = "JSON error: ";

// "Command " + name + " failed: " + what: a command ended by an unexpected fault of its
// own (out of memory, say) instead of answering.
inline constexpr std::string_view MSG_COMMAND_FAILED_HEAD = "Command ";
inline constexpr std::string_view MSG_COMMAND_FAILED_TAIL = " failed: ";

// "Command " + name + " refused: its payload is larger than 1 MiB": refused before it is
// read, since no call of the page's comes near it. The page holds the same bound
// (page/src/bridge/transport.ts) and sends nothing larger.
inline constexpr std::size_t PAYLOAD_SIZE_LIMIT = 1u << 20;
inline constexpr std::string_view MSG_PAYLOAD_TOO_LARGE_HEAD = "Command ";
inline constexpr std::string_view MSG_PAYLOAD_TOO_LARGE_TAIL = " refused: its payload is larger than 1 MiB";

// "invalid args for command `" + name + "`: " + detail: a host operation's payload that
// is no JSON object; the detail is the JSON reader's own words, or MSG_PAYLOAD_NOT_OBJECT.
inline constexpr std::string_view MSG_INVALID_PAYLOAD_HEAD = "invalid args for command `";
inline constexpr std::string_view MSG_INVALID_PAYLOAD_TAIL = "`: ";
inline constexpr std::string_view MSG_PAYLOAD_NOT_OBJECT = "the payload is not a JSON object";

// Details of argument decoding (the JSON reader's wording).
inline constexpr std::string_view MSG_INVALID_TYPE = "invalid type: ";
inline constexpr std::string_view MSG_INVALID_VALUE = "invalid value: ";
inline constexpr std::string_view MSG_INVALID_LENGTH = "invalid length ";
inline constexpr std::string_view MSG_EXPECTED = ", expected ";
inline constexpr std::string_view MSG_MISSING_FIELD = "missing field ";
inline constexpr std::string_view EXPECTED_STRING = "a string";
inline constexpr std::string_view EXPECTED_SEQUENCE = "a sequence";
inline constexpr std::string_view EXPECTED_BOOLEAN = "a boolean";
inline constexpr std::string_view EXPECTED_LISTENER_ID = "a listener id";
inline constexpr std::string_view EXPECTED_TEXT_MAP = "a map of texts";
inline constexpr std::string_view EXPECTED_START_PARAMS = "struct StartParams";
inline constexpr std::string_view EXPECTED_START_PARAMS_LENGTH = "struct StartParams with 3 elements";
inline constexpr std::string_view EXPECTED_FEWER_ELEMENTS = "fewer elements in array";

// Answers of the server commands.
inline constexpr std::string_view MSG_ALREADY_RUNNING = "A process is already running. Stop it first.";
inline constexpr std::string_view MSG_PROCESS_TERMINATED = "Process terminated";
inline constexpr std::string_view MSG_NO_PROCESS_RUNNING = "No process was running";
inline constexpr std::string_view MSG_STOP_FAILED =
    "The server process did not end when asked to and then killed; it is still running.";
inline constexpr std::string_view MSG_THREAD_FAILED = "Could not start a thread for the server: ";

// Events and their fixed values.
inline constexpr std::string_view EVENT_LOG = "orvane:log";
inline constexpr std::string_view EVENT_STATUS = "orvane:status";
// {"waiting": N, "sequence": K}: the number of scans that wait for a worker of the long
// lane (behind help runs or other scans), sent whenever it changes; K counts the changes,
// so the page keeps the newest whatever order two events arrive in.
inline constexpr std::string_view EVENT_SCAN = "orvane:scan";
inline constexpr std::string_view STATUS_STOPPED = "stopped";
inline constexpr std::string_view STATUS_ERROR = "error";
inline constexpr std::string_view LOG_STDOUT = "stdout";
inline constexpr std::string_view LOG_STDERR = "stderr";

inline std::string concat(std::initializer_list<std::string_view> pieces) {
    std::string text;
    std::size_t size = 0;
    for (auto piece : pieces) size += piece.size();
    text.reserve(size);
    for (auto piece : pieces) text += piece;
    return text;
}

inline std::string msg_command_not_found(std::string_view name) {
    return concat({MSG_COMMAND_NOT_FOUND_HEAD, name, MSG_COMMAND_NOT_FOUND_TAIL});
}
inline std::string msg_not_allowed(std::string_view name) {
    return concat({MSG_NOT_ALLOWED_HEAD, name, MSG_NOT_ALLOWED_TAIL});
}
inline std::string msg_invalid_args(std::string_view key, std::string_view command, std::string_view detail) {
    return concat({MSG_INVALID_ARGS_HEAD, key, MSG_INVALID_ARGS_COMMAND, command, MSG_INVALID_ARGS_DETAIL, detail});
}
inline std::string msg_missing_key(std::string_view command, std::string_view key) {
    return concat({MSG_MISSING_KEY_HEAD, command, MSG_MISSING_KEY_KEY, key});
}
inline std::string msg_payload_too_large(std::string_view name) {
    return concat({MSG_PAYLOAD_TOO_LARGE_HEAD, name, MSG_PAYLOAD_TOO_LARGE_TAIL});
}
inline std::string msg_invalid_payload(std::string_view name, std::string_view detail) {
    return concat({MSG_INVALID_PAYLOAD_HEAD, name, MSG_INVALID_PAYLOAD_TAIL, detail});
}
inline std::string msg_json_error(std::string_view what) { return concat({MSG_JSON_ERROR, what}); }
inline std::string msg_command_failed(std::string_view name, std::string_view what) {
    return concat({MSG_COMMAND_FAILED_HEAD, name, MSG_COMMAND_FAILED_TAIL, what});
}

}  // namespace orvane::core
