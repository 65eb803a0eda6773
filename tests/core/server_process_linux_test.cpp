// The server commands where only Linux can show the case: a signal from outside, the
// system's start failures and their texts, the working directory as /proc shows it, a
// child that took a session of its own, and what a thousand cycles leave behind.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/messages.hpp"
#include "core/server_process.hpp"
#include "platform/process.hpp"
#include "proc_probe.hpp"
#include "recording_sink.hpp"
#include "server_test_support.hpp"
#include "temp_folder.hpp"

namespace orvane::core {
namespace {

using namespace std::chrono_literals;

const std::string STANDIN = ORVANE_FIXTURE_BIN_DIR "/standin_server";

using ServerProcessLinuxTest = test::ServerStateTest;

TEST_F(ServerProcessLinuxTest, AServerKilledFromOutsideIsReportedAsAnError) {
    const StartResult started = state.start(StartParams{STANDIN, {"--port", "0"}, std::nullopt}, sink);
    ASSERT_TRUE(started.success);
    ASSERT_EQ(kill(static_cast<pid_t>(*started.pid), SIGKILL), 0);
    ASSERT_TRUE(test::saw_status(sink));
    EXPECT_EQ(sink.named("orvane:status")[0].dump(),
              test::status_text(R"j("state":"error","error":"terminated by signal 9 (Killed)")j", started.pid));
    EXPECT_TRUE(test::eventually([&] { return !state.is_running(); }));
}

TEST_F(ServerProcessLinuxTest, AServerThatEndsAtOnceIsReportedAfterItsLastLinesWhateverHoldsItsPipes) {
    // The server leaves a process behind that keeps its output pipes and would outlive it,
    // writes its last line and ends at once with code 3. One that took a session of its
    // own carries the tree's mark and is ended with the server; one that also dropped its
    // environment is outside the tree: it lives on, and reading its idle pipes is cut off.
    struct Case {
        const char* what;
        const char* start;
        bool ended;
    };
    const Case cases[] = {
        {"a child in a session of its own", "setsid", true},
        {"a child that dropped its environment", "env -i setsid", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.clear();
        test::TempFolder temp;
        const std::string pid_file = temp.text("escaper");
        const StartResult started = state.start(
            StartParams{"/bin/sh",
                        {"-c", std::string(c.start) + " /bin/sh -c 'echo $$ > " + pid_file + ".tmp; mv " + pid_file +
                                   ".tmp " + pid_file + "; exec sleep 600' & while [ ! -e " + pid_file +
                                   " ]; do sleep 0.01; done; echo 'last words' >&2; exit 3"},
                        std::nullopt},
            sink);
        ASSERT_TRUE(started.success) << started.error.value_or("");
        ASSERT_TRUE(test::saw_status(sink));
        long escaper = 0;
        std::ifstream(pid_file) >> escaper;
        ASSERT_GT(escaper, 0);
        const auto events = sink.events();
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events.back().second.dump(), test::status_text(R"("state":"stopped","exitCode":3)", started.pid));
        EXPECT_EQ(sink.lines("stderr"), std::vector<std::string>{"last words\n"});
        // Nothing reads the pipes any more: the readers and the watcher are gone.
        EXPECT_TRUE(state.wait_for_workers(60s));
        if (c.ended) {
            EXPECT_TRUE(test::wait_ended(escaper));
        } else {
            EXPECT_FALSE(test::process_ended(escaper));
            ::kill(static_cast<pid_t>(escaper), SIGKILL);
        }
    }
}

TEST_F(ServerProcessLinuxTest, StartFailuresSayWhatIsMissingAndLeaveTheStateIdle) {
    test::TempFolder temp;
    const std::string text_file = temp.file("not-a-program", "not a program\n");
    chmod(text_file.c_str(), 0644);
    const std::string orphan_script = temp.file("llama-server.sh", "#!/no/such/interpreter -e\necho hi\n");
    chmod(orphan_script.c_str(), 0755);
    // An executable whose loader is not there: /bin/true naming a loader of the same length
    // that does not exist.
    std::ifstream in("/bin/true", std::ios::binary);
    std::string binary((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string loader = "/lib64/ld-linux-x86-64.so.2";
    const std::string missing_loader = "/lib64/ld-gone00-x86-64.so2";
    ASSERT_EQ(loader.size(), missing_loader.size());
    const std::size_t at = binary.find(loader + '\0');
    if (at != std::string::npos) binary.replace(at, loader.size(), missing_loader);
    const std::string loaderless = temp.file("llama-server-loaderless", binary);
    chmod(loaderless.c_str(), 0755);
    struct Case {
        StartParams params;
        std::string error;
    };
    std::vector<Case> cases = {
        {{"/no/such/llama-server", {}, std::nullopt}, "No such file or directory (os error 2)"},
        {{"", {}, std::nullopt}, "No such file or directory (os error 2)"},
        {{text_file, {}, std::nullopt}, "Permission denied (os error 13)"},
        {{"/tmp", {}, std::nullopt}, "Permission denied (os error 13)"},
        {{orphan_script, {}, std::nullopt},
         "Cannot run the script: its interpreter /no/such/interpreter does not exist (os error 2)"},
        {{STANDIN, {}, std::string("/no/such/folder")},
         "Cannot enter the working folder /no/such/folder: No such file or directory (os error 2)"},
        {{STANDIN, {}, text_file}, "Cannot enter the working folder " + text_file + ": Not a directory (os error 20)"},
    };
    if (at != std::string::npos)
        cases.push_back({{loaderless, {}, std::nullopt},
                         "Cannot run the program: its loader " + missing_loader + " does not exist (os error 2)"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params.binary_path);
        const StartResult result = state.start(c.params, sink);
        EXPECT_FALSE(result.success);
        EXPECT_FALSE(result.pid);
        EXPECT_EQ(result.error, std::optional<std::string>(c.error));
        EXPECT_FALSE(state.is_running());
    }
    EXPECT_TRUE(sink.events().empty());
    // The lock was released every time: a good start still works.
    const StartResult good = state.start(StartParams{STANDIN, {"--port", "0"}, std::nullopt}, sink);
    EXPECT_TRUE(good.success);
}

TEST_F(ServerProcessLinuxTest, TheProgramsFolderIsTheWorkingDirectoryUnlessOneIsGiven) {
    // A relative path is taken from the current directory, whatever the child's folder.
    const std::filesystem::path folder = std::filesystem::path(STANDIN).parent_path();
    const std::string relative = std::filesystem::relative(STANDIN).string();
    ASSERT_NE(relative.find('/'), std::string::npos);
    const StartResult started = state.start(StartParams{relative, {"--port", "0"}, std::nullopt}, sink);
    ASSERT_TRUE(started.success) << started.error.value_or("");
    const auto cwd = std::filesystem::read_symlink("/proc/" + std::to_string(*started.pid) + "/cwd");
    EXPECT_EQ(cwd, std::filesystem::canonical(folder));
    state.stop(sink);

    const StartResult given = state.start(StartParams{STANDIN, {"--port", "0"}, std::string("/")}, sink);
    ASSERT_TRUE(given.success);
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(*given.pid) + "/cwd"), "/");
}

TEST(ServerProcessCycles, AThousandStartsAndStopsLeaveNothingBehind) {
    test::RecordingSink sink;
    // The one thread that starts children lives as long as the program: it is there
    // before the count.
    platform::SpawnSpec warm_up;
    warm_up.program = "/bin/true";
    platform::run_to_end(warm_up, 60s);
    // The run's reader threads are counted out just before they end: let them go.
    const int threads = test::settled_threads();
    const int descriptors = test::open_descriptors();
    const int children = test::children();
    {
        ServerProcessState state;
        for (int i = 0; i < 1000; ++i) {
            const StartResult started = state.start(StartParams{"/bin/sleep", {"100"}, std::nullopt}, sink);
            ASSERT_TRUE(started.success) << i << ": " << started.error.value_or("");
            const StopResult stopped = state.stop(sink);
            ASSERT_EQ(stopped.message, std::optional<std::string>(MSG_PROCESS_TERMINATED)) << i;
        }
        EXPECT_FALSE(state.is_running());
        ASSERT_TRUE(state.wait_for_workers(30s));
    }
    EXPECT_EQ(test::status_count(sink), 1000u);
    EXPECT_EQ(test::open_descriptors(), descriptors);
    // Never more than before; a thread that was still ending at the count may be gone now.
    EXPECT_TRUE(test::eventually([&] { return test::threads() <= threads; })) << test::threads() << " vs " << threads;
    EXPECT_TRUE(test::eventually([&] { return test::children() == children; })) << test::children();
}

}  // namespace
}  // namespace orvane::core
