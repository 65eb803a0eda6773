// The working directory of a server started without "cwd", under both families' rules.

#include <gtest/gtest.h>

#include "core/path_rules.hpp"

namespace orvane::core {
namespace {

// One input path and the working directory resolve_working_dir is expected to give for it.
struct Case {
    const char* path;
    const char* dir;
};

// Both separators count under these rules, and repeated ones collapse: "C:/llama/bin/..." gives
// "C:/llama/bin". A drive or share root keeps its trailing separator ("C:\\llama-server.exe" gives
// "C:\\"). A bare file name gives the empty string, while an empty path or a root alone gives ".".
TEST(WorkingDir, WindowsRules) {
    const std::vector<Case> cases = {
        {"C:\\llama\\llama-server.exe", "C:\\llama"},
        {"C:\\llama-server.exe", "C:\\"},
        {"bin/llama-server.exe", "bin"},
        {"llama-server.exe", ""},
        {"", "."},
        {"C:\\", "."},
        {"C:", "."},
        {"\\", "."},
        {"C:llama-server.exe", "C:"},
        {"C:/llama/bin/llama-server.exe", "C:/llama/bin"},
        {"C:\\llama\\\\llama-server.exe", "C:\\llama"},
        {"C:\\llama\\", "C:\\"},
        {"\\\\server\\share\\llama-server.exe", "\\\\server\\share\\"},
        {"\\\\server\\share\\bin\\llama-server.exe", "\\\\server\\share\\bin"},
        {"\\\\server\\share", "."},
        {"\\llama-server.exe", "\\"},
        {".\\llama-server.exe", "."},
    };
    // Streaming the path names the failing input in the test output.
    for (const auto& c : cases) EXPECT_EQ(resolve_working_dir(c.path, windows_path_rules()), c.dir) << c.path;
}

// Trailing slashes are dropped before taking the parent, so "/opt/llama/" gives "/opt", and "a//b"
// gives "a".
TEST(WorkingDir, PosixRules) {
    const std::vector<Case> cases = {
        {"/opt/llama/llama-server", "/opt/llama"},
        {"/llama-server", "/"},
        {"bin/llama-server", "bin"},
        {"llama-server", ""},
        {"", "."},
        {"/", "."},
        {"//", "."},
        {"/opt/llama/", "/opt"},
        {"a//b", "a"},
        {"C:\\llama\\llama-server.exe", ""},  // a backslash is an ordinary character here
        {"./llama-server", "."},
    };
    for (const auto& c : cases) EXPECT_EQ(resolve_working_dir(c.path, posix_path_rules()), c.dir) << c.path;
}

}  // namespace
}  // namespace orvane::core
