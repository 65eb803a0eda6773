#pragma once
// The readers of the server's output: each cuts one pipe into lines and sends every line
// as "orvane:log". A line that is not valid UTF-8 is sent with U+FFFD in place of its
// bad bytes, and the reader goes on to the end of the stream.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/event_sink.hpp"
#include "core/server_events.hpp"
#include "platform/process.hpp"

namespace orvane::core {

// The most read from a pipe at once; no limit on the length of a line.
inline constexpr std::size_t OUTPUT_READ_BUFFER_SIZE = 8192;

// Removes one "\n" at the end, then one "\r" before it; nothing else.
std::string_view cut_line_end(std::string_view line);

// The text a log event carries for the gathered bytes of one line: the line end cut,
// decoded lossily, one "\n" appended.
std::string log_line_text(std::string_view raw_line);

// Reads `pipe` to its end, sending one event per line (a last piece without "\n" too).
// At a read error the unfinished line is dropped and the reader ends.
void forward_output_lines(platform::Pipe& pipe, LogStreamType type, EventSink& events);

}  // namespace orvane::core
