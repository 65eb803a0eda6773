/*
 * Builds the failed-start texts from the heads and tails declared in the header. The interpreter
 * and loader texts share one helper that adds the missing-tail and the OS error number after the
 * name, while the folder text keeps the system's own words after the folder.
 */
#include "platform/start_errors.hpp"

namespace orvane::platform {

namespace {

std::string missing(std::string_view head, std::string_view what, int error) {
    std::string text(head);
    text += what;
    text += MSG_START_MISSING_TAIL;
    text += " (os error " + std::to_string(error) + ")";
    return text;
}

}  // namespace

std::string working_folder_error(std::string_view folder, std::string_view system_text) {
    std::string text(MSG_START_FOLDER_HEAD);
    text += folder;
    text += ": ";
    text += system_text;
    return text;
}

std::string interpreter_missing_error(std::string_view interpreter, int error) {
    return missing(MSG_START_INTERPRETER_HEAD, interpreter, error);
}

std::string loader_missing_error(std::string_view loader, int error) {
    return missing(MSG_START_LOADER_HEAD, loader, error);
}

std::string start_timed_out_error(std::chrono::milliseconds limit) {
    return std::string(MSG_START_TIMED_OUT_HEAD) + seconds_text(limit) + std::string(MSG_START_TIMED_OUT_TAIL);
}

std::string seconds_text(std::chrono::milliseconds duration) {
    const long long ms = duration.count();
    std::string text = std::to_string(ms / 1000);
    long long fraction = ms % 1000;
    if (fraction == 0) return text;
    // Adding 1000 keeps the leading zeros before the first digit is cut. For example, 1050 ms
    // gives 1050, then "050", then "05" once the trailing zeros go, so the result reads "1.05".
    std::string digits = std::to_string(1000 + fraction).substr(1);  // three digits
    while (digits.back() == '0') digits.pop_back();
    return text + "." + digits;
}

}  // namespace orvane::platform
