#pragma once
// Texts between the program (UTF-8) and Windows (UTF-16), and the system's error texts.
// Internal to the Windows platform layer and its tests.

#include <optional>
#include <string>
#include <string_view>

namespace orvane::platform::win {

// UTF-8 to UTF-16. The generalized form of a lone surrogate (three bytes, as wtf8 writes
// it) comes back as that surrogate, so a path read from the system reaches the same file;
// any other invalid sequence becomes U+FFFD.
std::wstring widen(std::string_view text);

// UTF-16 to UTF-8, a lone surrogate written in its generalized three-byte form.
std::string wtf8(std::wstring_view text);

// UTF-16 to UTF-8; std::nullopt when the text holds a lone surrogate.
std::optional<std::string> utf8_strict(std::wstring_view text);

// UTF-16 to UTF-8, every lone surrogate becoming U+FFFD.
std::string utf8_lossy(std::wstring_view text);

// The system's message for an error code followed by " (os error N)".
std::string error_text(unsigned long code);

}  // namespace orvane::platform::win
