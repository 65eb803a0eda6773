// The server commands with the stand-in server as the child: start, output, stop, exits
// of its own, the whole tree, and what is left behind after many cycles.

// These run real children and look at them through /proc: Linux only.
#if defined(__linux__)

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/messages.hpp"
#include "core/server_process.hpp"
#include "platform/process.hpp"
#include "proc_probe.hpp"
#include "recording_sink.hpp"

namespace orvane::core {
namespace {

using namespace std::chrono_literals;

const std::string STANDIN = ORVANE_FIXTURE_BIN_DIR "/standin_server";

StartParams standin(std::vector<std::string> extra) {
    std::vector<std::string> args = {"-m", "tiny.gguf", "--port", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    return StartParams{STANDIN, args, std::nullopt};
}

bool has_line(const test::RecordingSink::Event& event, const std::string& type, const std::string& text) {
    return event.first == "orvane:log" && event.second["type"] == type && event.second["text"] == text;
}

bool saw_line(const test::RecordingSink& sink, const std::string& type, const std::string& text) {
    std::size_t from = 0;  // each look goes through the new events only
    return sink.wait_until([&](const auto& events) {
        for (; from < events.size(); ++from)
            if (has_line(events[from], type, text)) return true;
        return false;
    });
}

std::size_t status_count(const test::RecordingSink& sink) { return sink.named("orvane:status").size(); }

class ServerProcessTest : public ::testing::Test {
protected:
    void TearDown() override {
        state.shutdown(sink);
        EXPECT_TRUE(state.wait_for_workers(60s));
    }
    test::RecordingSink sink;
    ServerProcessState state;
};

TEST_F(ServerProcessTest, StartsRefusesASecondStartAndStops) {
    const StartResult first = start_process(sink, state, standin({"--emit-stdout", "hello out\\n"}));
    ASSERT_TRUE(first.success) << first.error.value_or("");
    ASSERT_TRUE(first.pid);
    EXPECT_FALSE(first.error);
    EXPECT_TRUE(is_running(state));

    const StartResult second = start_process(sink, state, standin({}));
    EXPECT_FALSE(second.success);
    EXPECT_FALSE(second.pid);
    EXPECT_EQ(second.error, std::optional<std::string>(MSG_ALREADY_RUNNING));
    EXPECT_FALSE(test::process_ended(*first.pid));  // the first one is untouched

    EXPECT_TRUE(saw_line(sink, "stdout", "hello out\n"));
    EXPECT_TRUE(saw_line(sink, "stderr", "main: model loaded\n"));
    EXPECT_TRUE(sink.wait_until([](const auto& events) {
        for (const auto& [name, payload] : events)
            if (name == "orvane:log" &&
                payload["text"].template get<std::string>().find("main: server is listening on http://127.0.0.1:") == 0)
                return true;
        return false;
    }));

    const StopResult stopped = stop_process(sink, state);
    // The status event was sent before the stop answered.
    const auto statuses = sink.named("orvane:status");
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0].dump(), R"({"state":"stopped","exitCode":0})");
    EXPECT_TRUE(stopped.success);
    EXPECT_EQ(stopped.message, std::optional<std::string>(MSG_PROCESS_TERMINATED));
    EXPECT_FALSE(stopped.error);
    EXPECT_FALSE(is_running(state));
    EXPECT_TRUE(test::wait_ended(*first.pid));

    // The stand-in ends on SIGTERM with an abort, as llama-server does: no second report.
    ASSERT_TRUE(state.wait_for_workers(60s));
    EXPECT_EQ(status_count(sink), 1u);

    const StopResult again = stop_process(sink, state);
    EXPECT_TRUE(again.success);
    EXPECT_EQ(again.message, std::optional<std::string>(MSG_NO_PROCESS_RUNNING));
    EXPECT_EQ(status_count(sink), 1u);

    const StartResult restarted = start_process(sink, state, standin({}));
    EXPECT_TRUE(restarted.success);
    EXPECT_NE(restarted.pid, first.pid);
}

TEST_F(ServerProcessTest, AServerThatExitsByItselfIsReportedOnce) {
    const StartResult started = start_process(sink, state, standin({"--exit-after", "100", "1"}));
    ASSERT_TRUE(started.success);
    ASSERT_TRUE(sink.wait_until([](const auto& events) {
        for (const auto& event : events)
            if (event.first == "orvane:status") return true;
        return false;
    }));
    EXPECT_EQ(sink.named("orvane:status")[0].dump(), R"({"state":"stopped","exitCode":1})");
    EXPECT_TRUE(test::eventually([&] { return !is_running(state); }));
    EXPECT_EQ(stop_process(sink, state).message, std::optional<std::string>(MSG_NO_PROCESS_RUNNING));
    EXPECT_TRUE(start_process(sink, state, standin({})).success);
    EXPECT_EQ(status_count(sink), 1u);
}

TEST_F(ServerProcessTest, TheLastLinesOfAServerThatEndedComeBeforeItsEnd) {
    // A crash report is the last thing a server writes: it must not land after the status.
    const StartResult started = start_process(
        sink, state,
        StartParams{"/bin/sh", {"-c", "seq 1 50000; echo 'error: out of memory' >&2; exit 1"}, std::nullopt});
    ASSERT_TRUE(started.success) << started.error.value_or("");
    ASSERT_TRUE(
        sink.wait_until([](const auto& events) { return !events.empty() && events.back().first == "orvane:status"; }));
    const auto events = sink.events();
    EXPECT_EQ(events.size(), 50002u);
    EXPECT_EQ(events.back().second.dump(), R"({"state":"stopped","exitCode":1})");
    EXPECT_EQ(sink.lines("stderr"), std::vector<std::string>{"error: out of memory\n"});
}

TEST_F(ServerProcessTest, AServerKilledFromOutsideIsReportedAsAnError) {
    const StartResult started = start_process(sink, state, standin({}));
    ASSERT_TRUE(started.success);
    ASSERT_EQ(kill(static_cast<pid_t>(*started.pid), SIGKILL), 0);
    ASSERT_TRUE(sink.wait_until([](const auto& events) {
        for (const auto& event : events)
            if (event.first == "orvane:status") return true;
        return false;
    }));
    EXPECT_EQ(sink.named("orvane:status")[0].dump(),
              R"j({"state":"error","error":"terminated by signal 9 (Killed)"})j");
    EXPECT_TRUE(test::eventually([&] { return !is_running(state); }));
}

TEST_F(ServerProcessTest, AStopAndAnExitAtTheSameTimeAreReportedOnce) {
    // The server exits by itself about when the stop arrives; whichever wins, one report.
    for (int round = 0; round < 12; ++round) {
        sink.clear();
        const StartResult started = start_process(sink, state, standin({"--exit-after", "150", "0"}));
        ASSERT_TRUE(started.success);
        std::this_thread::sleep_for(std::chrono::milliseconds(130 + 4 * round));
        const StopResult stopped = stop_process(sink, state);
        EXPECT_TRUE(stopped.success);
        ASSERT_TRUE(state.wait_for_workers(60s));
        EXPECT_EQ(status_count(sink), 1u) << "round " << round;
        EXPECT_FALSE(is_running(state));
    }
}

TEST_F(ServerProcessTest, AStopEndsTheServersOwnChildren) {
    const std::string pid_file =
        (std::filesystem::temp_directory_path() / ("orvane-core-child-" + std::to_string(getpid()))).string();
    std::remove(pid_file.c_str());
    const StartResult started = start_process(sink, state, standin({"--spawn-child", "--child-pid-file", pid_file}));
    ASSERT_TRUE(started.success);
    long child = 0;
    ASSERT_TRUE(test::eventually([&] {
        std::ifstream file(pid_file);
        return static_cast<bool>(file >> child);
    }));
    std::remove(pid_file.c_str());
    EXPECT_FALSE(test::process_ended(child));

    EXPECT_EQ(stop_process(sink, state).message, std::optional<std::string>(MSG_PROCESS_TERMINATED));
    EXPECT_TRUE(test::wait_ended(*started.pid));
    EXPECT_TRUE(test::wait_ended(child));
    // The grandchild held the pipes too: with it gone the readers end.
    EXPECT_TRUE(state.wait_for_workers(60s));
}

TEST_F(ServerProcessTest, AServerIgnoringTheRequestIsKilled) {
    const StartResult started = start_process(sink, state, standin({"--ignore-term"}));
    ASSERT_TRUE(started.success);
    EXPECT_TRUE(saw_line(sink, "stderr", "main: model loaded\n"));
    const StopResult stopped = stop_process(sink, state);
    EXPECT_TRUE(stopped.success);
    EXPECT_EQ(stopped.message, std::optional<std::string>(MSG_PROCESS_TERMINATED));
    EXPECT_FALSE(is_running(state));
    EXPECT_TRUE(test::wait_ended(*started.pid));
    ASSERT_TRUE(state.wait_for_workers(60s));
    EXPECT_EQ(status_count(sink), 1u);
}

TEST_F(ServerProcessTest, ArgumentsArriveIntact) {
    const std::vector<std::string> tricky = {"a b", "\"quoted\"", "", "it's", "tab\there", "back\\slash", "*", "$HOME"};
    std::vector<std::string> args = {"--print-args"};
    args.insert(args.end(), tricky.begin(), tricky.end());
    const StartResult started = start_process(sink, state, StartParams{STANDIN, args, std::nullopt});
    ASSERT_TRUE(started.success);
    ASSERT_TRUE(saw_line(sink, "stdout", "ARG[$HOME]\n"));
    std::vector<std::string> expected = {"ARG[" + STANDIN + "]\n", "ARG[--print-args]\n"};
    for (const auto& arg : tricky) expected.push_back("ARG[" + arg + "]\n");
    EXPECT_EQ(sink.lines("stdout"), expected);
}

TEST(ServerSecrets, MoveFromTheArgumentsIntoTheEnvironment) {
    using Env = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> left;
        Env env;
    };
    const std::vector<Case> cases = {
        {"both",
         {"-m", "x.gguf", "--api-key", "k 1", "--hf-token", "hf_abc", "--port", "8080"},
         {"-m", "x.gguf", "--port", "8080"},
         {{"LLAMA_API_KEY", "k 1"}, {"HF_TOKEN", "hf_abc"}}},
        {"short token flag", {"-hft", "t"}, {}, {{"HF_TOKEN", "t"}}},
        {"a value that looks like a flag is still the value",
         {"--api-key", "--port"},
         {},
         {{"LLAMA_API_KEY", "--port"}}},
        {"given twice: left as given", {"--api-key", "a", "--api-key", "b"}, {"--api-key", "a", "--api-key", "b"}, {}},
        {"without a value: left as given", {"--port", "1", "--api-key"}, {"--port", "1", "--api-key"}, {}},
        {"a secret's value is not a flag", {"--alias", "--api-key"}, {"--alias", "--api-key"}, {}},
        {"none", {"-m", "x"}, {"-m", "x"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SecretEnvironment moved = move_secrets_to_environment(c.args);
        EXPECT_EQ(moved.args, c.left);
        EXPECT_EQ(moved.env, c.env);
    }
}

// The NUL-separated entries of a /proc file (cmdline, environ).
std::vector<std::string> proc_list(std::uint32_t pid, const char* file) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file, std::ios::binary);
    std::vector<std::string> entries;
    std::string entry;
    while (std::getline(in, entry, '\0')) entries.push_back(entry);
    return entries;
}

TEST_F(ServerProcessTest, SecretsReachTheServerOnlyThroughItsEnvironment) {
    const StartResult started = start_process(sink, state,
                                              standin({"--api-key", "sk-secret-1", "--hf-token", "hf_secret_2"}));
    ASSERT_TRUE(started.success) << started.error.value_or("");
    ASSERT_TRUE(saw_line(sink, "stderr", "main: model loaded\n"));
    const auto cmdline = proc_list(*started.pid, "cmdline");
    EXPECT_EQ(cmdline, (std::vector<std::string>{STANDIN, "-m", "tiny.gguf", "--port", "0"}));
    const auto environ = proc_list(*started.pid, "environ");
    EXPECT_NE(std::find(environ.begin(), environ.end(), "LLAMA_API_KEY=sk-secret-1"), environ.end());
    EXPECT_NE(std::find(environ.begin(), environ.end(), "HF_TOKEN=hf_secret_2"), environ.end());
}

TEST_F(ServerProcessTest, OutputThatIsNotUtf8DoesNotStopLaterLines) {
    const StartResult started = start_process(sink, state,
                                              standin({"--emit-stdout", "caf\\xE9 au lait\\r\\nlater line\\n",
                                                       "--emit-stderr", "err \\xFF\\n", "--flood", "20000"}));
    ASSERT_TRUE(started.success);
    ASSERT_TRUE(saw_line(sink, "stdout", "FLOOD-END\n"));
    const auto out = sink.lines("stdout");
    ASSERT_EQ(out.size(), 20003u);
    EXPECT_EQ(out[0], "caf\xEF\xBF\xBD au lait\n");
    EXPECT_EQ(out[1], "later line\n");
    for (int i = 1; i <= 20000; ++i)
        ASSERT_EQ(out[static_cast<std::size_t>(i + 1)], "flood line " + std::to_string(i) + "\n");
    EXPECT_TRUE(saw_line(sink, "stderr", "err \xEF\xBF\xBD\n"));
    EXPECT_TRUE(saw_line(sink, "stderr", "main: model loaded\n"));
}

TEST_F(ServerProcessTest, UnusableProgramsAndFoldersAreRefusedAndLeaveTheStateIdle) {
    const std::string text_file =
        (std::filesystem::temp_directory_path() / ("orvane-core-not-executable-" + std::to_string(getpid()))).string();
    std::ofstream(text_file) << "not a program\n";
    chmod(text_file.c_str(), 0644);
    struct Case {
        StartParams params;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{"/no/such/llama-server", {}, std::nullopt}, "No such file or directory (os error 2)"},
        {{"", {}, std::nullopt}, "No such file or directory (os error 2)"},
        {{text_file, {}, std::nullopt}, "Permission denied (os error 13)"},
        {{"/tmp", {}, std::nullopt}, "Permission denied (os error 13)"},
        {{STANDIN, {}, std::string("/no/such/folder")}, "No such file or directory (os error 2)"},
        {{STANDIN, {}, text_file}, "Not a directory (os error 20)"},
    };
    for (const auto& c : cases) {
        const StartResult result = start_process(sink, state, c.params);
        EXPECT_FALSE(result.success) << c.params.binary_path;
        EXPECT_FALSE(result.pid);
        EXPECT_EQ(result.error, std::optional<std::string>(c.error)) << c.params.binary_path;
        EXPECT_FALSE(is_running(state));
    }
    std::remove(text_file.c_str());
    EXPECT_TRUE(sink.events().empty());
    // The lock was released every time: a good start still works.
    const StartResult good = start_process(sink, state, standin({}));
    EXPECT_TRUE(good.success);
}

TEST_F(ServerProcessTest, TheProgramsFolderIsTheWorkingDirectoryUnlessOneIsGiven) {
    // A relative path is taken from the current directory, whatever the child's folder.
    const std::filesystem::path folder = std::filesystem::path(STANDIN).parent_path();
    const std::string relative = std::filesystem::relative(STANDIN).string();
    ASSERT_NE(relative.find('/'), std::string::npos);
    const StartResult started = start_process(sink, state, StartParams{relative, {"--port", "0"}, std::nullopt});
    ASSERT_TRUE(started.success) << started.error.value_or("");
    const auto cwd = std::filesystem::read_symlink("/proc/" + std::to_string(*started.pid) + "/cwd");
    EXPECT_EQ(cwd, std::filesystem::canonical(folder));
    stop_process(sink, state);

    const StartResult given = start_process(sink, state, StartParams{STANDIN, {"--port", "0"}, std::string("/")});
    ASSERT_TRUE(given.success);
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(*given.pid) + "/cwd"), "/");
}

TEST_F(ServerProcessTest, ShutdownStopsAHeldServer) {
    const StartResult started = start_process(sink, state, standin({}));
    ASSERT_TRUE(started.success);
    const StopResult result = state.shutdown(sink);
    EXPECT_EQ(result.message, std::optional<std::string>(MSG_PROCESS_TERMINATED));
    EXPECT_TRUE(test::wait_ended(*started.pid));
    EXPECT_FALSE(is_running(state));
}

TEST(ServerProcessCycles, AThousandStartsAndStopsLeaveNothingBehind) {
    test::RecordingSink sink;
    // The one thread that starts children lives as long as the program: it is there
    // before the count.
    platform::SpawnSpec warm_up;
    warm_up.program = "/bin/true";
    platform::run_to_end(warm_up, 60s);
    // The run's reader threads are counted out just before they end: let them go.
    int threads = test::threads();
    test::eventually([&] {
        std::this_thread::sleep_for(100ms);
        const int now = test::threads();
        const bool settled = now == threads;
        threads = now;
        return settled;
    });
    const int descriptors = test::open_descriptors();
    const int children = test::children();
    {
        ServerProcessState state;
        for (int i = 0; i < 1000; ++i) {
            const StartResult started = start_process(sink, state, StartParams{"/bin/sleep", {"100"}, std::nullopt});
            ASSERT_TRUE(started.success) << i << ": " << started.error.value_or("");
            const StopResult stopped = stop_process(sink, state);
            ASSERT_EQ(stopped.message, std::optional<std::string>(MSG_PROCESS_TERMINATED)) << i;
        }
        EXPECT_FALSE(is_running(state));
        ASSERT_TRUE(state.wait_for_workers(30s));
    }
    EXPECT_EQ(status_count(sink), 1000u);
    EXPECT_EQ(test::open_descriptors(), descriptors);
    // Never more than before; a thread that was still ending at the count may be gone now.
    EXPECT_TRUE(test::eventually([&] { return test::threads() <= threads; })) << test::threads() << " vs " << threads;
    EXPECT_TRUE(test::eventually([&] { return test::children() == children; })) << test::children();
}

}  // namespace
}  // namespace orvane::core

#endif  // __linux__
