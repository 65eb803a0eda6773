#pragma once
// The host operations the page may call (names "plugin:<facility>|<operation>"), and
// the rule for addresses the system opener may be handed.

#include <array>
#include <string>
#include <string_view>

namespace orvane::core {

// The prefix that marks a call as a host operation rather than a command.
inline constexpr std::string_view HOST_OPERATION_PREFIX = "plugin:";

// Every host operation the page is allowed to call; any other is refused.
inline constexpr std::array<std::string_view, 9> ALLOWED_HOST_OPERATIONS = {
    "plugin:event|listen",     "plugin:event|unlisten",    "plugin:dialog|open",
    "plugin:dialog|save",      "plugin:dialog|message",    "plugin:opener|open_url",
    "plugin:orvane|save_file", "plugin:orvane|secret_get", "plugin:orvane|secret_set",
};

// True when `name` starts with "plugin:" (and so is not a command name).
bool is_host_operation(std::string_view name);

// True when the permission list holds `name` exactly (byte for byte).
bool is_host_operation_allowed(std::string_view name);

// "Command " + name + " not allowed by ACL"
std::string host_operation_not_allowed(std::string_view name);

// True when the opener may hand `url` to the system: it begins with "mailto:", "tel:",
// "http://" or "https://", then at least one letter, digit or underscore and at least
// one further character (not a line break).
bool is_openable_address(std::string_view url);

}  // namespace orvane::core
