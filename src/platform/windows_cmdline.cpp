// Windows command lines from argument lists; plain text work, built on every platform.

#include "platform/windows_cmdline.hpp"

#include "platform/text.hpp"

namespace orvane::platform::windows_cmdline {
namespace {

constexpr std::string_view NUL_ERROR = "an argument holds a NUL character";

bool has_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// An empty argument must be quoted or it vanishes from the line; whitespace would split it and a
// quotation mark needs escaping.
bool needs_plain_quotes(std::string_view argument) {
    return argument.empty() || argument.find_first_of(" \t\n\v\"") != std::string_view::npos;
}

// Letters, digits and the few symbols that mean nothing to the command interpreter.
bool is_batch_safe(unsigned char c) {
    // Bytes of UTF-8 sequences count as safe, so non-ASCII text alone does not force quotes.
    if (c >= 0x80) return true;  // part of a non-ASCII character
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("#$*+-./:?@\\_").find(static_cast<char>(c)) != std::string_view::npos;
}

void append_batch_argument(std::string& line, std::string_view argument) {
    bool quote = argument.empty() || argument.back() == '\\';
    for (const char c : argument) {
        if (!is_batch_safe(static_cast<unsigned char>(c))) quote = true;
    }
    if (quote) line += '"';
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            line += c;
            continue;
        }
        if (c == '"') {
            line.append(backslashes, '\\');
            line += "\"\"";
        } else if (c == '%') {
            line += "%%cd:~,%";
        } else {
            line += c;
        }
        backslashes = 0;
    }
    if (quote) {
        line.append(backslashes, '\\');
        line += '"';
    }
}

}  // namespace

std::string quote_argument(std::string_view argument) {
    if (!needs_plain_quotes(argument)) return std::string(argument);
    std::string quoted;
    quoted.reserve(argument.size() + 2);
    quoted += '"';
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            quoted.append(backslashes * 2 + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

CommandLine program_command_line(std::string_view program, const std::vector<std::string>& args) {
    CommandLine result;
    // The program is quoted without escaping, so a quotation mark inside it would end the quoted
    // path early.
    if (program.find('"') != std::string_view::npos) {
        result.error = "the program path holds a quotation mark";
        return result;
    }
    if (has_nul(program)) {
        result.error = NUL_ERROR;
        return result;
    }
    result.text += '"';
    result.text += program;
    result.text += '"';
    for (const std::string& arg : args) {
        if (has_nul(arg)) {
            result.error = NUL_ERROR;
            result.text.clear();
            return result;
        }
        result.text += ' ';
        result.text += quote_argument(arg);
    }
    result.ok = true;
    return result;
}

bool is_batch_file(std::string_view path) {
    if (path.size() < 4) return false;
    // Only the last four characters count, without case: RUN.CMD is a batch file, and a path
    // shorter than four never is.
    const std::string tail = ascii_lower(path.substr(path.size() - 4));
    return tail == ".bat" || tail == ".cmd";
}

CommandLine batch_command_line(std::string_view script, const std::vector<std::string>& args) {
    CommandLine result;
    // The script path goes inside quotes unescaped, so a quotation mark or a final backslash in it
    // is refused before any text is built.
    if (script.find('"') != std::string_view::npos || (!script.empty() && script.back() == '\\')) {
        result.error = "the batch file path holds a quotation mark or ends with a backslash";
        return result;
    }
    if (has_nul(script)) {
        result.error = NUL_ERROR;
        return result;
    }
    // /e:ON keeps command extensions on, /v:OFF keeps delayed expansion off and /d skips AutoRun
    // commands; everything after /c is wrapped in one extra pair of quotes, closed at the end of
    // the line.
    std::string line = "cmd.exe /e:ON /v:OFF /d /c \"\"";
    line += script;
    line += '"';
    for (const std::string& arg : args) {
        if (has_nul(arg)) {
            result.error = NUL_ERROR;
            return result;
        }
        if (arg.find_first_of("\r\n") != std::string::npos) {
            result.error =
                "an argument for a batch file holds a line end, which the command "
                "interpreter cannot take";
            return result;
        }
        line += ' ';
        append_batch_argument(line, arg);
    }
    line += '"';
    result.ok = true;
    result.text = std::move(line);
    return result;
}

}  // namespace orvane::platform::windows_cmdline
