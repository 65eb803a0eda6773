// The environment and path rules on Linux.

#include "platform/env.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/dir.hpp"
#include "platform/text.hpp"

namespace orvane::platform {

OsFamily os_family() { return OsFamily::Posix; }

std::optional<std::string> env_text(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    std::string text(value);
    // A value that is not valid UTF-8 is treated as unset.
    if (!is_valid_utf8(text)) return std::nullopt;
    return text;
}

std::optional<std::string> current_dir() {
    std::string buffer(256, '\0');
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
            // getcwd wrote a NUL-terminated path into a larger buffer, so the string is cut at
            // that NUL.
            buffer.resize(std::char_traits<char>::length(buffer.c_str()));
            return buffer;
        }
        // The buffer doubles from 256 bytes; the largest tried is 2 MiB, since after it the size
        // exceeds 1 MiB. Errors other than ERANGE give up at once.
        if (errno != ERANGE || buffer.size() > (1u << 20)) return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
}

std::string path_join(const std::string& base, const std::string& component) {
    // An empty base yields the component unchanged, and a trailing slash is not doubled.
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
    // An empty name, or one with a slash, is a path and is not searched for.
    if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;
    const char* path = std::getenv("PATH");
    if (path == nullptr) return std::nullopt;
    std::string_view rest(path);
    for (;;) {
        const std::size_t cut = rest.find(':');
        const std::string_view piece = rest.substr(0, cut);
        // An empty piece means the current folder: "/bin::" tries "/bin/name", then "./name"
        // twice.
        const std::string candidate = path_join(piece.empty() ? "." : std::string(piece), name);
        // The first executable regular file in PATH order wins.
        if (is_executable_file(candidate)) return candidate;
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    return std::nullopt;
}

}  // namespace orvane::platform
