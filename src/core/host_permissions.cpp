#include "core/host_permissions.hpp"

#include <algorithm>

#include "core/messages.hpp"

namespace orvane::core {

namespace {

bool is_word_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '_';
}

}  // namespace

bool is_host_operation(std::string_view name) {
    return name.substr(0, HOST_OPERATION_PREFIX.size()) == HOST_OPERATION_PREFIX;
}

bool is_host_operation_allowed(std::string_view name) {
    return std::find(ALLOWED_HOST_OPERATIONS.begin(), ALLOWED_HOST_OPERATIONS.end(), name) !=
           ALLOWED_HOST_OPERATIONS.end();
}

std::string host_operation_not_allowed(std::string_view name) {
    return msg_not_allowed(name);
}

bool is_openable_address(std::string_view url) {
    static constexpr std::array<std::string_view, 4> prefixes = {"mailto:", "tel:", "http://",
                                                                 "https://"};
    for (std::string_view prefix : prefixes) {
        if (url.substr(0, prefix.size()) != prefix) continue;
        const std::string_view rest = url.substr(prefix.size());
        // One word character, then one more character of any kind but a line feed: a
        // second word character or the first character after the word both qualify.
        return rest.size() >= 2 && is_word_char(rest[0]) && rest[1] != '\n';
    }
    return false;
}

}  // namespace orvane::core
