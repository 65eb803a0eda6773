// Path texts: joining, identity, last component and parent, for both platform families.

#include "core/path_rules.hpp"

#include <vector>

#include "platform/env.hpp"

namespace orvane::core {

PathRules windows_path_rules() { return PathRules{"\\/", '\\', true}; }

PathRules posix_path_rules() { return PathRules{"/", '/', false}; }

PathRules native_path_rules() {
    return platform::os_family() == platform::OsFamily::Windows ? windows_path_rules() : posix_path_rules();
}

bool is_separator(const PathRules& rules, char c) { return rules.separators.find(c) != std::string_view::npos; }

bool has_separator(const PathRules& rules, std::string_view path) {
    return path.find_first_of(rules.separators) != std::string_view::npos;
}

bool ends_with_separator(const PathRules& rules, std::string_view path) {
    return !path.empty() && is_separator(rules, path.back());
}

std::string join_path(const PathRules& rules, std::string_view base, std::string_view component) {
    std::string joined;
    joined.reserve(base.size() + 1 + component.size());
    joined += base;
    if (!base.empty() && !is_separator(rules, base.back())) joined += rules.preferred;
    joined += component;
    return joined;
}

namespace {

// The length of a drive prefix ("C:") at the start of `path`, or 0.
std::size_t drive_prefix(const PathRules& rules, std::string_view path) {
    if (!rules.drive_letters || path.size() < 2 || path[1] != ':') return 0;
    const char c = path[0];
    return ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) ? 2 : 0;
}

struct Split {
    std::string_view prefix;              // drive prefix, may be empty
    bool rooted = false;                  // a separator follows the prefix (or starts the path)
    std::vector<std::string_view> parts;  // non-empty components; "." only as the first
};

// The length of a share prefix ("\\server\share") or a drive prefix at the start of `path`.
std::size_t volume_prefix(const PathRules& rules, std::string_view path) {
    const std::size_t size = path.size();
    if (!rules.drive_letters || size < 2 || !is_separator(rules, path[0]) || !is_separator(rules, path[1]))
        return drive_prefix(rules, path);
    // A share: two separators, the server, a separator, the share.
    std::size_t at = 2;
    while (at < size && !is_separator(rules, path[at])) ++at;
    if (at < size) {
        ++at;
        while (at < size && !is_separator(rules, path[at])) ++at;
    }
    return at;
}

// `path` in its prefix (the first `prefix` bytes), root and components.
Split split_path(const PathRules& rules, std::string_view path, std::size_t prefix) {
    Split split;
    split.prefix = path.substr(0, prefix);
    std::size_t at = prefix;
    if (at < path.size() && is_separator(rules, path[at])) split.rooted = true;
    while (at < path.size()) {
        while (at < path.size() && is_separator(rules, path[at])) ++at;
        std::size_t end = at;
        while (end < path.size() && !is_separator(rules, path[end])) ++end;
        if (end > at) {
            const std::string_view part = path.substr(at, end - at);
            const bool first = split.prefix.empty() && !split.rooted && split.parts.empty();
            if (part != "." || first) split.parts.push_back(part);
        }
        at = end;
    }
    return split;
}

Split split_path(const PathRules& rules, std::string_view path) {
    return split_path(rules, path, drive_prefix(rules, path));
}

}  // namespace

std::string path_identity(const PathRules& rules, std::string_view path) {
    const Split split = split_path(rules, path);
    std::string identity(split.prefix);
    // A drive letter names the drive whatever its case (c: is C:); folder names keep theirs.
    if (!identity.empty() && identity[0] >= 'a' && identity[0] <= 'z')
        identity[0] = static_cast<char>(identity[0] - 'a' + 'A');
    identity += split.rooted ? '\x01' : '\x02';
    for (const std::string_view part : split.parts) {
        identity += part;
        identity += '\0';
    }
    return identity;
}

std::string_view last_component(const PathRules& rules, std::string_view path) {
    const Split split = split_path(rules, path);
    if (split.parts.empty()) return {};
    const std::string_view last = split.parts.back();
    if (last == "." || last == "..") return {};
    return last;
}

std::string_view parent_path(const PathRules& rules, std::string_view path) {
    std::size_t end = path.size();
    const std::size_t prefix = drive_prefix(rules, path);
    while (end > prefix && is_separator(rules, path[end - 1])) --end;   // trailing separators
    while (end > prefix && !is_separator(rules, path[end - 1])) --end;  // the last component
    const std::size_t root_end = prefix + ((prefix < path.size() && is_separator(rules, path[prefix])) ? 1 : 0);
    while (end > root_end && is_separator(rules, path[end - 1])) --end;  // separators before it
    if (end < root_end) end = root_end;
    return path.substr(0, end);
}

std::string resolve_working_dir(std::string_view path, const PathRules& rules) {
    const Split split = split_path(rules, path, volume_prefix(rules, path));
    if (split.parts.empty()) return ".";
    const std::size_t root_end = split.prefix.size() + (split.rooted ? 1 : 0);
    if (split.parts.size() == 1) return std::string(path.substr(0, root_end));
    const std::string_view before_last = split.parts[split.parts.size() - 2];
    return std::string(path.substr(0, static_cast<std::size_t>(before_last.data() + before_last.size() - path.data())));
}

}  // namespace orvane::core
