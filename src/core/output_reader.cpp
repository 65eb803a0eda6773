#include "core/output_reader.hpp"

#include <cstring>

#include "core/messages.hpp"
#include "core/utf8.hpp"

namespace orvane::core {
namespace {

void send_line(EventSink& events, LogStreamType type, std::string_view raw_line) {
    emit_ignoring_failure(events, EVENT_LOG, to_json(LogPayload{type, log_line_text(raw_line)}));
}

}  // namespace

std::string_view cut_line_end(std::string_view line) {
    if (!line.empty() && line.back() == '\n') {
        line.remove_suffix(1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    }
    return line;
}

std::string log_line_text(std::string_view raw_line) {
    std::string text = decode_utf8_lossy(cut_line_end(raw_line));
    text += '\n';
    return text;
}

std::size_t line_cut(std::string_view bytes, std::size_t cap) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
    // Look back over at most three continuation bytes for the lead byte of the character
    // that holds the byte at `cap`.
    std::size_t at = cap;
    while (at > 0 && cap - at < 3 && (byte(at) & 0xC0) == 0x80) --at;
    if (at == cap || at == 0) return cap;
    const unsigned lead = byte(at);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return at + length > cap ? at : cap;
}

void forward_output_lines(platform::Pipe& pipe, LogStreamType type, EventSink& events, std::size_t cap) {
    char buffer[OUTPUT_READ_BUFFER_SIZE];
    std::string line;
    // Sends the pieces of `line` past the cap and keeps the rest. While the line may still
    // go on, a CR at its very end is not counted: it may be the first half of a CR LF whose
    // LF is still on the way, and a line end never makes a piece of its own.
    const auto send_full_pieces = [&](bool line_goes_on) {
        const std::size_t held = line_goes_on && !line.empty() && line.back() == '\r' ? 1 : 0;
        std::size_t from = 0;
        while (line.size() - held - from > cap) {
            const std::size_t cut = line_cut(std::string_view(line).substr(from), cap);
            send_line(events, type, std::string_view(line).substr(from, cut));
            from += cut;
        }
        line.erase(0, from);
    };
    for (;;) {
        const long n = pipe.read(buffer, sizeof buffer);
        if (n < 0) return;
        if (n == 0) {
            if (!line.empty()) {
                send_full_pieces(false);
                send_line(events, type, line);
            }
            return;
        }
        const char* at = buffer;
        const char* const end = buffer + n;
        while (at < end) {
            const void* found = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
            if (!found) {
                line.append(at, end);
                send_full_pieces(true);
                break;
            }
            const char* after = static_cast<const char*>(found) + 1;
            const std::string_view whole(at, static_cast<std::size_t>(after - at));
            if (line.empty() && cut_line_end(whole).size() <= cap) {
                send_line(events, type, whole);
            } else {
                line.append(at, after);
                // The line end itself ("\r\n") never makes a piece of its own.
                const std::size_t ending = cut_line_end(line).size();
                if (ending > cap) {
                    std::string tail = line.substr(ending);
                    line.resize(ending);
                    send_full_pieces(false);
                    line += tail;
                }
                send_line(events, type, line);
                line.clear();
            }
            at = after;
        }
    }
}

}  // namespace orvane::core
