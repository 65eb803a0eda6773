#pragma once
// Small text helpers shared by the platform layer and the core.

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane::platform {

// A-Z to a-z; every other byte stays as it is.
constexpr char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// `text` with A-Z mapped to a-z.
std::string ascii_lower(std::string_view text);

// Length of the valid UTF-8 sequence starting at byte `i` of `text`, or 0 when the bytes
// there do not form one (shortest forms only, no surrogates, nothing above U+10FFFF).
// `maximal` receives the length of the longest prefix that could still have become valid
// (at least 1): the part one U+FFFD replaces under the WHATWG rule of maximal subparts.
std::size_t utf8_sequence_at(std::string_view text, std::size_t i, std::size_t& maximal);

// True when `text` is valid UTF-8 as a whole.
bool is_valid_utf8(std::string_view text);

}  // namespace orvane::platform
