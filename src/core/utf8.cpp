/*
 * Checks and cleans byte strings as UTF-8, relying on platform::utf8_sequence_at to give a valid
 * sequence's length, or 0 with the length of the invalid part to skip left in maximal.
 * decode_utf8_lossy copies valid sequences and puts one replacement character for each invalid
 * part; trim_white_space walks inward from both ends one decoded character at a time, and is_blank
 * builds on it.
 */
#include "core/utf8.hpp"

#include <cstdint>

#include "platform/text.hpp"

namespace orvane::core {
namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";  // U+FFFD

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

std::uint32_t code_point(std::string_view s, std::size_t i, std::size_t len) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (len == 1) return b0;
    // Keeps the payload bits of the lead byte, and each continuation byte then adds its low six
    // bits: for E2 80 A8, len 3 gives the mask 0x0F, so 2, then 0x80, then 0x2028.
    std::uint32_t cp = b0 & (0xFF >> (len + 1));
    for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return cp;
}

bool is_white_space(std::uint32_t cp) {
    if (cp >= 0x09 && cp <= 0x0D) return true;
    if (cp >= 0x2000 && cp <= 0x200A) return true;
    switch (cp) {
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000: return true;
    default: return false;
    }
}

}  // namespace

std::string decode_utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t maximal = 1;
        const std::size_t len = platform::utf8_sequence_at(bytes, i, maximal);
        if (len > 0) {
            out.append(bytes.substr(i, len));
            i += len;
        } else {
            out.append(REPLACEMENT);
            // Skipping by maximal rather than one byte makes a whole invalid subpart a single
            // replacement character.
            i += maximal;
        }
    }
    return out;
}

std::string_view trim_white_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t maximal = 1;
        const std::size_t len = platform::utf8_sequence_at(text, begin, maximal);
        // Trimming stops at the first byte that starts no valid sequence, so invalid bytes are
        // never removed.
        if (len == 0 || !is_white_space(code_point(text, begin, len))) break;
        begin += len;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // Step back to the start of the last character (at most three continuation bytes).
        std::size_t start = end - 1;
        while (start > begin && end - start < 4 && is_continuation(static_cast<unsigned char>(text[start]))) --start;
        std::size_t maximal = 1;
        const std::size_t len = platform::utf8_sequence_at(text, start, maximal);
        // A sequence that does not end exactly at end means the bytes stepped back over were not
        // one character, so trimming stops.
        if (len == 0 || start + len != end || !is_white_space(code_point(text, start, len))) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

bool is_blank(std::string_view text) { return trim_white_space(text).empty(); }

}  // namespace orvane::core
