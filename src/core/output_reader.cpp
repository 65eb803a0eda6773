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

void forward_output_lines(platform::Pipe& pipe, LogStreamType type, EventSink& events) {
    char buffer[OUTPUT_READ_BUFFER_SIZE];
    std::string line;
    for (;;) {
        const long n = pipe.read(buffer, sizeof buffer);
        if (n < 0) return;
        if (n == 0) {
            if (!line.empty()) send_line(events, type, line);
            return;
        }
        const char* at = buffer;
        const char* const end = buffer + n;
        while (at < end) {
            const void* found = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
            if (!found) {
                line.append(at, end);
                break;
            }
            const char* after = static_cast<const char*>(found) + 1;
            if (line.empty()) {
                send_line(events, type, std::string_view(at, static_cast<std::size_t>(after - at)));
            } else {
                line.append(at, after);
                send_line(events, type, line);
                line.clear();
            }
            at = after;
        }
    }
}

}  // namespace orvane::core
