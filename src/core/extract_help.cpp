// The help run of an executable.

#include "core/extract_help.hpp"

#include "core/args.hpp"
#include "core/commands.hpp"
#include "core/path_rules.hpp"
#include "core/utf8.hpp"
#include "platform/env.hpp"
#include "platform/process.hpp"
#include "platform/start_errors.hpp"

namespace orvane::core {

Json to_json(const HelpResult& result) {
    Json json = Json::object();
    // Members in alphabetical order of their keys: the text always comes first.
    if (result.success) {
        json["output"] = result.output;
    } else {
        json["error"] = result.error;
    }
    json["success"] = result.success;
    return json;
}

std::string help_timeout_text(std::chrono::milliseconds limit) {
    return "The program did not finish within " + platform::seconds_text(limit) + " s and was ended";
}

std::string help_overflow_text(std::size_t cap) {
    // Picks the largest whole unit: 4u << 20 gives "4 MiB", 3072 gives "3 KiB" and 1500 gives
    // "1500 bytes".
    std::string size = cap % (1u << 20) == 0   ? std::to_string(cap >> 20) + " MiB"
                       : cap % (1u << 10) == 0 ? std::to_string(cap >> 10) + " KiB"
                                               : std::to_string(cap) + " bytes";
    return "The program printed more than " + size + " of help text and was ended";
}

namespace {

HelpResult failure(std::string text) {
    HelpResult result;
    result.error = std::move(text);
    return result;
}

}  // namespace

HelpResult extract_help(const std::string& binary_path, std::chrono::milliseconds limit, std::size_t cap) {
    // Checked before the path rules or any program search, so a blank path never reaches the
    // spawn.
    if (is_blank(binary_path)) return failure(std::string(MSG_NO_BINARY_PATH));

    const PathRules rules = native_path_rules();
    if (ends_with_separator(rules, binary_path)) return failure(std::string(MSG_NO_FILE_NAME));

    platform::SpawnSpec spec;
    spec.program = binary_path;
    // A path holding a separator, relative or not, is handed to the spawn as written.
    if (!has_separator(rules, binary_path)) {
        // A bare name goes through the program search; the spawn then gets the found path.
        const std::optional<std::string> found = platform::find_program(binary_path);
        if (!found.has_value()) return failure(std::string(MSG_PROGRAM_NOT_FOUND));
        spec.program = *found;
    }
    spec.args = {std::string(HELP_FLAG)};
    // With standard input empty, a program that reads it meets its end at once instead of waiting.
    spec.stdin_mode = platform::StdinMode::Null;

    const platform::RunOutput run = platform::run_to_end(spec, limit, cap);
    if (!run.started) return failure(decode_utf8_lossy(run.error));
    // Overflow is checked before the time limit, so a run that did both reports the overflow.
    if (run.overflowed) return failure(help_overflow_text(cap));
    if (run.timed_out) return failure(help_timeout_text(limit));

    // Standard output comes first, then standard error, not interleaved. The exit status is not
    // consulted, so a program that prints help and ends with an error code still succeeds.
    std::string combined = decode_utf8_lossy(run.out);
    combined += decode_utf8_lossy(run.err);
    // Output that is_blank rejects, including none at all, fails.
    if (is_blank(combined)) return failure(std::string(MSG_EMPTY_HELP));

    HelpResult result;
    result.success = true;
    result.output = std::move(combined);
    return result;
}

CallOutcome handle_extract_help(const Payload& payload, const CommandContext&) {
    const auto path = take_string(payload, "binaryPath", "extract_help");
    // The refusal from take_string goes back to the page unchanged.
    if (!path) return refuse(path.refusal);
    return answer_json(to_json(extract_help(*path.value)));
}

}  // namespace orvane::core
