#pragma once
// What marks a host operation (names "plugin:<facility>|<operation>"; one the page may
// not call is refused with msg_not_allowed), and the rule for addresses the system
// opener may be handed.

#include <string>
#include <string_view>

namespace orvane::core {

// The prefix that marks a call as a host operation rather than a command.
inline constexpr std::string_view HOST_OPERATION_PREFIX = "plugin:";

// True when `name` starts with "plugin:" (and so is not a command name). Which host
// operations the page may call is the shell's table of them.
bool is_host_operation(std::string_view name);

// True when the opener may hand `url` to the system: it begins with "mailto:", "tel:",
// "http://" or "https://", then at least one letter, digit or underscore and at least
// one further character (not a line break).
bool is_openable_address(std::string_view url);

}  // namespace orvane::core
