#pragma once
// Text from outside programs and file systems: bytes that may not be valid UTF-8.

#include <string>
#include <string_view>

#include "platform/text.hpp"

namespace orvane::core {

// Decodes `bytes` as UTF-8; every invalid sequence becomes U+FFFD (the WHATWG rule of
// maximal subparts). Valid input comes back unchanged.
std::string decode_utf8_lossy(std::string_view bytes);

// True when `bytes` is valid UTF-8 as a whole.
using platform::is_valid_utf8;

// Removes the characters with the Unicode White_Space property from both ends.
std::string_view trim_white_space(std::string_view text);

// True when nothing is left after trim_white_space.
bool is_blank(std::string_view text);

}  // namespace orvane::core
