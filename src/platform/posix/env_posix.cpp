// The environment and path rules on POSIX systems.

#include "platform/env.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace orvane::platform {

namespace {

// Strict UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t len = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        // 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms; bytes
        // 0x80 to 0xBF cannot start a sequence and fall to the rejection below.
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            // After 0xE0 the second byte must be at least 0xA0, which rules out overlong
            // three-byte forms; after 0xED it must be at most 0x9F, which rules out the surrogates
            // U+D800 to U+DFFF.
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            if (b == 0xF0) lo = 0x90;
            // After 0xF0 a second byte of at least 0x90 rules out overlong forms; after 0xF4 at
            // most 0x8F keeps the value at or below U+10FFFF, and leads from 0xF5 up are rejected.
            if (b == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        // A sequence cut short by the end of the text is invalid; the check also keeps the reads
        // below in range.
        if (i + len > n) return false;
        const auto second = static_cast<unsigned char>(text[i + 1]);
        if (second < lo || second > hi) return false;
        for (std::size_t k = 2; k < len; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if (c < 0x80 || c > 0xBF) return false;
        }
        i += len;
    }
    return true;
}

}  // namespace

OsFamily os_family() { return OsFamily::Posix; }

std::optional<std::string> env_text(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    std::string text(value);
    // A value that is not UTF-8 is answered as if the variable were unset.
    if (!is_valid_utf8(text)) return std::nullopt;
    return text;
}

const char* home_variable() { return "HOME"; }

char path_list_separator() { return ':'; }

std::optional<std::string> current_dir() {
    std::string buffer(256, '\0');
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
            // getcwd leaves a NUL-terminated path inside a larger buffer; the size is cut down to
            // it.
            buffer.resize(std::char_traits<char>::length(buffer.c_str()));
            return buffer;
        }
        // Only a too-small buffer is retried, doubling from 256; the size is tested before
        // doubling, so the last try uses 2 MiB.
        if (errno != ERANGE || buffer.size() > (1u << 20)) return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
}

std::string path_join(const std::string& base, const std::string& component) {
    if (base.empty()) return component;
    if (base.back() == '/') return base + component;
    std::string joined;
    joined.reserve(base.size() + 1 + component.size());
    joined += base;
    joined += '/';
    joined += component;
    return joined;
}

std::optional<std::string> find_program(const std::string& name) {
    // A name holding a slash is a path already and is not searched for.
    if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;
    const char* path = std::getenv("PATH");
    if (path == nullptr) return std::nullopt;
    std::string_view rest(path);
    for (;;) {
        const std::size_t cut = rest.find(':');
        const std::string_view piece = rest.substr(0, cut);
        // An empty element, as in "/bin::/usr/bin" or a trailing colon, stands for the current
        // directory.
        const std::string candidate = path_join(piece.empty() ? "." : std::string(piece), name);
        struct stat info {};
        // Only a regular file that access() finds executable is taken; the first match in PATH
        // order wins.
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    return std::nullopt;
}

}  // namespace orvane::platform
