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

// The most read from a pipe at once.
inline constexpr std::size_t OUTPUT_READ_BUFFER_SIZE = 8192;
// The longest line kept: a longer run of bytes without a line end is sent as consecutive
// lines of this length (cut before a UTF-8 character that would straddle the cut), so a
// program that never ends its line costs no more than this.
inline constexpr std::size_t OUTPUT_LINE_CAP = 64u << 10;

// Removes one "\n" at the end, then one "\r" before it; nothing else.
std::string_view cut_line_end(std::string_view line);

// The text a log event carries for the gathered bytes of one line: the line end cut,
// decoded lossily, one "\n" appended.
std::string log_line_text(std::string_view raw_line);

// Where a run of `size` bytes (size > `cap`) is cut: at `cap`, or a little before when a
// UTF-8 character starts in the last three bytes before `cap` and ends after it.
std::size_t line_cut(std::string_view bytes, std::size_t cap);

// Reads `pipe` to its end, sending one event per line (a last piece without "\n" too, and
// the pieces of a line longer than `cap`). At a read error the unfinished line is dropped
// and the reader ends.
void forward_output_lines(platform::Pipe& pipe, LogStreamType type, EventSink& events,
                          std::size_t cap = OUTPUT_LINE_CAP);

}  // namespace orvane::core
