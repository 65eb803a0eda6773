#include "core/host_permissions.hpp"

#include <array>
#include <cstdint>

#include "core/utf8.hpp"

namespace orvane::core {

namespace {

bool is_word_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The length of the word character that `text` starts with, or 0. Beyond ASCII, a letter
// of another script counts (https://ñandu.es); the Latin-1 signs, the general and CJK
// punctuation, and the full-width signs do not.
std::size_t word_char_at(std::string_view text) {
    if (text.empty()) return 0;
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) return is_word_char(text[0]) ? 1 : 0;
    const std::size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (len == 0 || text.size() < len || !is_valid_utf8(text.substr(0, len))) return 0;
    std::uint32_t cp = lead & (0xFF >> (len + 1));
    for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[k]) & 0x3F);
    const bool sign = cp < 0xC0 || cp == 0xD7 || cp == 0xF7 || (cp >= 0x2000 && cp <= 0x206F) ||
                      (cp >= 0x3000 && cp <= 0x303F) || (cp >= 0xFE30 && cp <= 0xFE4F) ||
                      (cp >= 0xFF00 && cp <= 0xFF0F);
    return sign ? 0 : len;
}

}  // namespace

bool is_host_operation(std::string_view name) {
    return name.substr(0, HOST_OPERATION_PREFIX.size()) == HOST_OPERATION_PREFIX;
}

bool is_openable_address(std::string_view url) {
    static constexpr std::array<std::string_view, 4> prefixes = {"mailto:", "tel:", "http://", "https://"};
    for (std::string_view prefix : prefixes) {
        if (url.substr(0, prefix.size()) != prefix) continue;
        const std::string_view rest = url.substr(prefix.size());
        // One word character, then one more character of any kind but a line feed: a
        // second word character or the first character after the word both qualify.
        const std::size_t word = word_char_at(rest);
        return word > 0 && rest.size() > word && rest[word] != '\n';
    }
    return false;
}

}  // namespace orvane::core
