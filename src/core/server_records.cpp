/*
 * Decodes the start_process params, given as an object or as a three-element array, into
 * StartParams, and writes the start and stop answers as JSON objects. Both decoders fill a local
 * record and move it into `out` only after every field has decoded. A failure therefore leaves
 * `out` as it was and returns the first detail text met.
 */
#include "core/server_records.hpp"

#include "core/args.hpp"
#include "core/messages.hpp"

namespace orvane::core {
namespace {

std::string missing_field(std::string_view name) { return concat({MSG_MISSING_FIELD, "`", name, "`"}); }

std::string invalid_length(std::size_t length, std::string_view expected) {
    return concat({MSG_INVALID_LENGTH, std::to_string(length), MSG_EXPECTED, expected});
}

std::optional<std::string> decode_object(const Payload& value, StartParams& out) {
    StartParams params;
    bool have_path = false;
    // Only the presence of binaryPath and args is tracked; cwd may be missing, which leaves it
    // std::nullopt.
    bool have_args = false;
    // Members are decoded in the order they come, as the JSON reader meets them.
    for (auto it = value.begin(); it != value.end(); ++it) {
        const std::string& key = it.key();
        if (key == "binaryPath") {
            if (auto detail = decode_string(*it, params.binary_path)) return detail;
            have_path = true;
        } else if (key == "args") {
            if (auto detail = decode_string_list(*it, params.args)) return detail;
            have_args = true;
        } else if (key == "cwd") {
            if (auto detail = decode_optional_string(*it, params.cwd)) return detail;
        }
    }
    // The path is checked before args, so an object that lacks both reports binaryPath.
    if (!have_path) return missing_field("binaryPath");
    if (!have_args) return missing_field("args");
    out = std::move(params);
    return std::nullopt;
}

std::optional<std::string> decode_array(const Payload& value, StartParams& out) {
    StartParams params;
    const std::size_t length = value.size();
    // Each missing element is reported with the count reached so far: ["a", []] decodes the path
    // and args, then fails the third check as invalid_length(2, ...).
    if (length < 1) return invalid_length(0, EXPECTED_START_PARAMS_LENGTH);
    if (auto detail = decode_string(value[0], params.binary_path)) return detail;
    if (length < 2) return invalid_length(1, EXPECTED_START_PARAMS_LENGTH);
    if (auto detail = decode_string_list(value[1], params.args)) return detail;
    if (length < 3) return invalid_length(2, EXPECTED_START_PARAMS_LENGTH);
    if (auto detail = decode_optional_string(value[2], params.cwd)) return detail;
    // Extra elements are caught only after the first three decode, and the full length is
    // reported, for example 4.
    if (length > 3) return invalid_length(length, EXPECTED_FEWER_ELEMENTS);
    out = std::move(params);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> decode_start_params(const Payload& value, StartParams& out) {
    if (value.is_object()) return decode_object(value, out);
    if (value.is_array()) return decode_array(value, out);
    return invalid_type(value, EXPECTED_START_PARAMS);
}

Json to_json(const StartResult& result) {
    Json json = Json::object();
    json["success"] = result.success;
    json["pid"] = or_null(result.pid);
    json["error"] = or_null(result.error);
    return json;
}

Json to_json(const StopResult& result) {
    Json json = Json::object();
    json["success"] = result.success;
    json["error"] = or_null(result.error);
    json["message"] = or_null(result.message);
    return json;
}

}  // namespace orvane::core
