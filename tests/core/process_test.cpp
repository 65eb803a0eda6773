// The platform's process calls: running a short program to its end, with a time bound.
// These run real children and look at them through /proc (Linux).

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>

#include "platform/process.hpp"
#include "proc_probe.hpp"
#include "temp_folder.hpp"

namespace orvane::platform {
namespace {

using namespace std::chrono_literals;

RunOutput run_shell(const std::string& script, std::chrono::milliseconds limit = 60s) {
    SpawnSpec spec;
    spec.program = "/bin/sh";
    spec.args = {"-c", script};
    spec.stdin_mode = StdinMode::Null;
    return run_to_end(spec, limit);
}

TEST(RunToEnd, ReadsBothStreamsAndTheExitCode) {
    // More than a pipe holds on both streams: neither may block the other.
    const RunOutput output = run_shell(
        "head -c 300000 /dev/zero | tr '\\0' o; head -c 300000 /dev/zero | tr '\\0' e >&2; exit 7");
    ASSERT_TRUE(output.started) << output.error;
    EXPECT_FALSE(output.timed_out);
    EXPECT_EQ(output.out, std::string(300000, 'o'));
    EXPECT_EQ(output.err, std::string(300000, 'e'));
    EXPECT_TRUE(output.status.exited);
    EXPECT_EQ(output.status.code, 7);
    EXPECT_EQ(output.status.describe(), "exit code 7");
}

TEST(RunToEnd, EndsARunPastItsLimitWithWhatItStarted) {
    // The grandchild keeps the pipes open; ending the tree must not leave us waiting.
    // (The bound tells an answer from a wait for the sleeps, with room for a busy machine.)
    const auto begin = std::chrono::steady_clock::now();
    const RunOutput output = run_shell("echo started; sleep 300 & sleep 300", 300ms);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 60s);
    EXPECT_TRUE(output.timed_out);
    EXPECT_EQ(output.out, "started\n");
    EXPECT_FALSE(output.status.exited);
    EXPECT_EQ(output.status.describe(), "terminated by signal 15 (Terminated)");
}

TEST(RunToEnd, EndsWhatTheProgramLeftAndAnswersWhenSomethingOutsideHoldsThePipes) {
    // The program ends at once; a child that left its group (and carries the tree's mark)
    // is ended with it, while one that dropped its whole environment is outside the tree:
    // it keeps both pipes open for far longer than the bound, and the run still answers,
    // with what was printed, and keeps no thread for it.
    const orvane::test::TempFolder temp;
    struct Case {
        const char* what;
        const char* start;
        bool ended;
    };
    const Case cases[] = {
        {"a child in a session of its own", "setsid sleep 300", true},
        {"a child that dropped its environment", "env -i setsid sleep 300", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string pid_file = temp.text("escaped");
        std::filesystem::remove(pid_file);
        const auto begin = std::chrono::steady_clock::now();
        const RunOutput output = run_shell(
            "echo help; " + std::string(c.start) + " & echo $! > '" + pid_file + "'; exit 0", 120s);
        EXPECT_LT(std::chrono::steady_clock::now() - begin, 60s);
        ASSERT_TRUE(output.started) << output.error;
        EXPECT_FALSE(output.timed_out);
        EXPECT_EQ(output.out, "help\n");
        EXPECT_TRUE(output.status.exited);
        pid_t escaped = 0;
        ASSERT_TRUE(std::ifstream(pid_file) >> escaped);
        if (c.ended) {
            EXPECT_TRUE(orvane::test::wait_ended(escaped));
        } else {
            EXPECT_FALSE(orvane::test::process_ended(escaped));
            ::kill(escaped, SIGKILL);
        }
    }
}

TEST(PipeCancel, ACancelledPipeGivesWhatItHoldsThenEndsThoughItsWriterLives) {
    // The writer fills the pipe and keeps it open: without the cancel a read would wait.
    SpawnSpec spec;
    spec.program = "/bin/sh";
    spec.args = {"-c", "printf 'last words'; exec sleep 600"};
    spec.stdin_mode = StdinMode::Null;
    SpawnResult spawned = spawn(spec);
    ASSERT_TRUE(spawned.process) << spawned.error;
    const std::string exe = "/proc/" + std::to_string(spawned.process->pid()) + "/exe";
    ASSERT_TRUE(orvane::test::eventually([&] {
        std::error_code error;
        return std::filesystem::read_symlink(exe, error).filename() == "sleep";
    }));
    std::unique_ptr<Pipe> pipe = spawned.process->take_stdout();
    pipe->cancel();
    std::string read;
    char buffer[64];
    for (long n; (n = pipe->read(buffer, sizeof buffer)) > 0;) read.append(buffer, static_cast<std::size_t>(n));
    EXPECT_EQ(read, "last words");
    EXPECT_FALSE(pipe->reading_since());
    spawned.process->end_tree(1s);
    spawned.process->wait();
}

TEST(RunToEnd, ReportsWhyAProgramCouldNotStart) {
    SpawnSpec spec;
    spec.program = "/no/such/program";
    RunOutput output = run_to_end(spec, 60s);
    EXPECT_FALSE(output.started);
    EXPECT_EQ(output.error, "No such file or directory (os error 2)");
    spec.program = "sh";  // a bare name is looked up on PATH
    spec.args = {"-c", "pwd"};
    spec.cwd = "/";
    output = run_to_end(spec, 60s);
    ASSERT_TRUE(output.started) << output.error;
    EXPECT_EQ(output.out, "/\n");
}

TEST(RunToEnd, LeavesNoDescriptorOrChildBehind) {
    const int descriptors = orvane::test::open_descriptors();
    for (int i = 0; i < 50; ++i) run_shell("echo x");
    EXPECT_EQ(orvane::test::open_descriptors(), descriptors);
    EXPECT_EQ(orvane::test::children(), 0);
}

TEST(ExitStatusText, DescribesExitsAndSignals) {
    ExitStatus status;
    status.exited = true;
    status.code = 134;
    EXPECT_EQ(status.describe(), "exit code 134");
    status = ExitStatus{};
    status.signal = 9;
    EXPECT_EQ(status.describe(), "terminated by signal 9 (Killed)");
    status.signal = 6;
    EXPECT_EQ(status.describe(), "terminated by signal 6 (Aborted)");
    status.signal = 40;
    EXPECT_EQ(status.describe(), "terminated by signal 40");
}

}  // namespace
}  // namespace orvane::platform
