#pragma once
// Path texts as the two platform families read them, as pure functions of the text, so
// that the rules of either family can be used (and tested) on any machine.

#include <string>
#include <string_view>

namespace orvane::core {

struct PathRules {
    std::string_view separators;  // every character that ends a component
    char preferred = '/';         // the one written between components
    bool drive_letters = false;   // "C:" at the start is a prefix of its own
};

// "\" and "/" separate, "\" is written, drive letters.
PathRules windows_path_rules();
// "/" separates and is written.
PathRules posix_path_rules();
// The rules of the platform this program was built for.
PathRules native_path_rules();

bool is_separator(const PathRules& rules, char c);
bool has_separator(const PathRules& rules, std::string_view path);
bool ends_with_separator(const PathRules& rules, std::string_view path);

// `component` after `base` with the preferred separator between them; none is added when
// `base` is empty or already ends with a separator.
std::string join_path(const PathRules& rules, std::string_view base, std::string_view component);

// A text that is equal for two paths exactly when they are the same path component by
// component: repeated and trailing separators, either separator on Windows and "."
// components after the first make no difference; letter case does.
std::string path_identity(const PathRules& rules, std::string_view path);

// The last component that names something; empty when there is none (a root, a drive,
// ".", a path ending in "..").
std::string_view last_component(const PathRules& rules, std::string_view path);

// The path without its last component and the separators before it; a root keeps its
// separator ("/x" gives "/", "C:\x" gives "C:\").
std::string_view parent_path(const PathRules& rules, std::string_view path);

// The working directory of a server started without "cwd": the parent of the program
// path under `rules` (a drive, share or root prefix stays with the parent), the empty
// text for a bare file name, "." when the path has no parent at all ("" or "C:\").
std::string resolve_working_dir(std::string_view binary_path, const PathRules& rules);

}  // namespace orvane::core
