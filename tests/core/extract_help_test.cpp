// The help run against small fixture programs.

#ifndef _WIN32

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "core/extract_help.hpp"

namespace {

using namespace orvane::core;
using namespace std::chrono_literals;

std::string fixture(const std::string& name) { return std::string(ORVANE_FIXTURE_DIR) + "/help/" + name; }

// A bound far above what the fixtures take, so a loaded machine never trips it.
constexpr auto kGenerous = 60s;

TEST(ExtractHelp, CombinesStdoutThenStderrWhateverTheExitCode) {
    struct Case {
        const char* script;
        const char* output;
    };
    const Case cases[] = {
        {"stderr_only.sh", "usage: tool [options]\n  -h, --help  show this help\n"},
        {"no_line_ends.sh", "AB"},
        {"exit_one.sh", "\n  usage: tool\n\n"},  // exit code 1; blank lines kept
        {"invalid_utf8.sh", "ok \xEF\xBF\xBD\xEF\xBF\xBD end\n\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const HelpResult result = extract_help(fixture(c.script), kGenerous);
        EXPECT_TRUE(result.success) << result.error;
        EXPECT_EQ(result.output, c.output);
    }
    EXPECT_EQ(to_json(extract_help(fixture("no_line_ends.sh"), kGenerous)).dump(), R"({"output":"AB","success":true})");
}

TEST(ExtractHelp, FailuresAnswerTheirTexts) {
    struct Case {
        std::string path;
        std::string error;
    };
    const Case cases[] = {
        {"", "No binary path provided"},
        {"   ", "No binary path provided"},
        {"\t\xC2\xA0\n", "No binary path provided"},  // tab, no-break space, line feed
        {fixture("blanks_only.sh"), "Empty output returned from --help"},
        {"/nonexistent-orvane/llama-server", "No such file or directory (os error 2)"},
        {" " + fixture("stderr_only.sh"), "No such file or directory (os error 2)"},  // blank kept
        {std::string(ORVANE_FIXTURE_DIR) + "/help/", "program path has no file name"},
        {"orvane-no-such-program-anywhere", "program not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const HelpResult result = extract_help(c.path, kGenerous);
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.error, c.error);
    }
    EXPECT_EQ(to_json(extract_help("   ", kGenerous)).dump(), R"({"error":"No binary path provided","success":false})");
}

TEST(ExtractHelp, BareNameIsFoundThroughPath) {
    const char* old = std::getenv("PATH");
    const std::string saved = old ? old : "";
    ::setenv("PATH", (std::string("/nonexistent-orvane:") + ORVANE_FIXTURE_DIR + "/help").c_str(), 1);
    const HelpResult result = extract_help("no_line_ends.sh", kGenerous);
    ::setenv("PATH", saved.c_str(), 1);
    EXPECT_TRUE(result.success) << result.error;
    EXPECT_EQ(result.output, "AB");
}

TEST(ExtractHelp, StandardInputIsEmptyEvenWhenOursNeverEnds) {
    // Our own standard input becomes a pipe that never ends: a program that inherited it
    // would wait for ever and hit the bound.
    int never[2];
    ASSERT_EQ(::pipe(never), 0);
    const int saved = ::dup(0);
    ::dup2(never[0], 0);
    const HelpResult result = extract_help(fixture("reads_stdin.sh"), 60s);
    ::dup2(saved, 0);
    ::close(saved);
    ::close(never[0]);
    ::close(never[1]);
    EXPECT_TRUE(result.success) << result.error;
    EXPECT_EQ(result.output, "end of input\n");
}

TEST(ExtractHelp, ProgramThatNeverEndsIsEndedAtTheBound) {
    const auto started = std::chrono::steady_clock::now();
    const HelpResult result = extract_help(fixture("never_exits.sh"), 1s);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.error, "The program did not finish within 1 s and was ended");
    EXPECT_EQ(help_timeout_text(30s), "The program did not finish within 30 s and was ended");
    // Only a sanity bound: the run and the background child it started are gone.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 50s);
}

}  // namespace

#endif  // _WIN32
