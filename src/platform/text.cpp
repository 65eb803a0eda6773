/*
 * Holds the ASCII lowering and the UTF-8 checks. is_valid_utf8 walks the text one sequence at a
 * time through utf8_sequence_at and fails at the first position it rejects.
 */
#include "platform/text.hpp"

namespace orvane::platform {

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ascii_lower(c);
    return out;
}

std::size_t utf8_sequence_at(std::string_view s, std::size_t i, std::size_t& maximal) {
    const auto lead = static_cast<unsigned char>(s[i]);
    maximal = 1;
    if (lead < 0x80) return 1;
    std::size_t need = 0;
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    // C0 and C1 could only start overlong two-byte forms, so a valid lead starts at C2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 3;
        // Narrowing the second byte's range rejects overlong forms (E0, F0), surrogates (ED) and
        // code points above U+10FFFF (F4).
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    for (std::size_t k = 1; k < need; ++k) {
        // A sequence cut off by the end of the text fails, and maximal keeps the bytes that fitted
        // so far.
        if (i + k >= s.size()) return 0;
        const auto byte = static_cast<unsigned char>(s[i + k]);
        const bool ok = k == 1 ? (byte >= low && byte <= high) : (byte & 0xC0) == 0x80;
        if (!ok) return 0;
        // maximal grows only while the bytes still fit. For E2 82 41, the 82 fits and sets maximal
        // to 2, then the 41 fails.
        maximal = k + 1;
    }
    return need;
}

bool is_valid_utf8(std::string_view text) {
    std::size_t maximal = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t len = utf8_sequence_at(text, i, maximal);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

}  // namespace orvane::platform
