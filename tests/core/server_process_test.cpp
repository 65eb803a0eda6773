// The server commands with the stand-in server as the child, on Linux and under Windows
// (Wine) alike: start, output, stop, exits of its own, the whole tree. What only one
// system can show is in server_process_linux_test.cpp.

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "core/messages.hpp"
#include "core/server_process.hpp"
#include "probe.hpp"
#include "recording_sink.hpp"
#include "server_test_support.hpp"
#include "temp_folder.hpp"

namespace orvane::core {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> standin_args(const std::vector<std::string>& switches) {
    std::vector<std::string> args = test::server_standin_prefix();
    args.insert(args.end(), switches.begin(), switches.end());
    return args;
}

// Every start gets a model and port 0, with any extra switches after them; no working folder is
// given.
StartParams standin(const std::vector<std::string>& extra) {
    std::vector<std::string> switches = {"-m", "tiny.gguf", "--port", "0"};
    switches.insert(switches.end(), extra.begin(), extra.end());
    return StartParams{test::server_standin(), standin_args(switches), std::nullopt};
}

// Matches exactly, trailing newline included, on the log events only.
bool has_line(const test::RecordingSink::Event& event, const std::string& type, const std::string& text) {
    return event.first == "orvane:log" && event.second["type"] == type && event.second["text"] == text;
}

bool saw_line(const test::RecordingSink& sink, const std::string& type, const std::string& text) {
    // from is captured by reference and lives across the predicate's calls, so each wake-up scans
    // only the events added since the last look; this relies on the sink only appending while the
    // test waits.
    std::size_t from = 0;  // each look goes through the new events only
    return sink.wait_until([&](const auto& events) {
        for (; from < events.size(); ++from)
            if (has_line(events[from], type, text)) return true;
        return false;
    });
}

// The id a child's pid file holds, once it is there.
long read_pid_file(const std::string& file) {
    // Retried until the file holds a number; if it never does, 0 is returned, which the callers'
    // ASSERT_GT rejects.
    long pid = 0;
    test::eventually([&] {
        std::ifstream in(file);
        return static_cast<bool>(in >> pid);
    });
    return pid;
}

using ServerProcessTest = test::ServerStateTest;

// While a server runs, a second start is refused and the first is left alone. After a stop, a
// second stop finds nothing, and a new start gets a new process.
TEST_F(ServerProcessTest, StartsRefusesASecondStartAndStops) {
    const StartResult first = state.start(standin({"--emit-stdout", "hello out\\n"}), sink);
    ASSERT_TRUE(first.success) << first.error.value_or("");
    ASSERT_TRUE(first.pid);
    EXPECT_FALSE(first.error);
    EXPECT_TRUE(state.is_running());

    const StartResult second = state.start(standin({}), sink);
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

    const StopResult stopped = state.stop(sink);
    // The status event was sent before the stop answered.
    const auto statuses = sink.named("orvane:status");
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0].dump(), test::status_text(R"("state":"stopped","exitCode":0)", first.pid));
    EXPECT_TRUE(stopped.success);
    EXPECT_EQ(stopped.message, std::optional<std::string>(MSG_PROCESS_TERMINATED));
    EXPECT_FALSE(stopped.error);
    EXPECT_FALSE(state.is_running());
    EXPECT_TRUE(test::wait_ended(*first.pid));

    // The end of a stopped server is reported once, by the stop.
    ASSERT_TRUE(state.wait_for_workers(60s));
    // The watcher has ended by now, and it added no second report of the same end.
    EXPECT_EQ(test::status_count(sink), 1u);

    // A stop with nothing running still succeeds and sends no status.
    const StopResult again = state.stop(sink);
    EXPECT_TRUE(again.success);
    EXPECT_EQ(again.message, std::optional<std::string>(MSG_NO_PROCESS_RUNNING));
    EXPECT_EQ(test::status_count(sink), 1u);

    const StartResult restarted = state.start(standin({}), sink);
    EXPECT_TRUE(restarted.success);
    EXPECT_NE(restarted.pid, first.pid);
}

// The second number after --exit-after is the exit code, and it reaches the status as exitCode 1.
// A later stop finds nothing running, and the restart sends no status of its own.
TEST_F(ServerProcessTest, AServerThatExitsByItselfIsReportedOnce) {
    const StartResult started = state.start(standin({"--exit-after", "100", "1"}), sink);
    ASSERT_TRUE(started.success);
    ASSERT_TRUE(test::saw_status(sink));
    EXPECT_EQ(sink.named("orvane:status")[0].dump(),
              test::status_text(R"("state":"stopped","exitCode":1)", started.pid));
    EXPECT_TRUE(test::eventually([&] { return !state.is_running(); }));
    EXPECT_EQ(state.stop(sink).message, std::optional<std::string>(MSG_NO_PROCESS_RUNNING));
    EXPECT_TRUE(state.start(standin({}), sink).success);
    EXPECT_EQ(test::status_count(sink), 1u);
}

TEST_F(ServerProcessTest, TheLastLinesOfAServerThatEndedComeBeforeItsEnd) {
    // A crash report is the last thing a server writes: it must not land after the status.
    const StartResult started = state.start(
        standin({"--flood", "50000", "--emit-stderr", "error: out of memory\\n", "--exit-after", "0", "1"}), sink);
    ASSERT_TRUE(started.success) << started.error.value_or("");
    // The status must be the very last event, after every output line.
    ASSERT_TRUE(
        sink.wait_until([](const auto& events) { return !events.empty() && events.back().first == "orvane:status"; }));
    const auto events = sink.events();
    EXPECT_EQ(events.back().second.dump(), test::status_text(R"("state":"stopped","exitCode":1)", started.pid));
    const auto out = sink.lines("stdout");
    // 50000 flood lines plus the closing FLOOD-END line make 50001.
    ASSERT_EQ(out.size(), 50001u);
    EXPECT_EQ(out.back(), "FLOOD-END\n");
    const auto err = sink.lines("stderr");
    EXPECT_NE(std::find(err.begin(), err.end(), "error: out of memory\n"), err.end());
}

TEST_F(ServerProcessTest, AStopAfterTheServerEndedByItselfIsReportedOnce) {
    // The server has ended when the stop comes; its watcher and the stop both see the end,
    // and whichever takes it first reports it.
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        sink.clear();
        const StartResult started = state.start(standin({"--exit-after", "0", "0"}), sink);
        ASSERT_TRUE(started.success);
        ASSERT_TRUE(test::wait_ended(*started.pid));
        // The process has already ended here, yet the stop still answers with success.
        const StopResult stopped = state.stop(sink);
        EXPECT_TRUE(stopped.success);
        ASSERT_TRUE(state.wait_for_workers(60s));
        EXPECT_EQ(test::status_count(sink), 1u);
        EXPECT_FALSE(state.is_running());
    }
}

TEST_F(ServerProcessTest, AStopEndsTheServersOwnChildrenAndAsksEachOnlyOnce) {
    // llama-server reads a second request to stop as "terminate immediately", cutting its
    // clean-up short: with a child of its own beside it, it is still asked once.
    test::TempFolder temp;
    const std::string pid_file = temp.text("child");
    const StartResult started = state.start(
        standin({"--spawn-child", "--child-pid-file", pid_file, "--slow-exit", "300"}), sink);
    ASSERT_TRUE(started.success);
    EXPECT_TRUE(saw_line(sink, "stderr", "main: model loaded\n"));
    const long child = read_pid_file(pid_file);
    ASSERT_GT(child, 0);
    EXPECT_FALSE(test::process_ended(child));

    EXPECT_EQ(state.stop(sink).message, std::optional<std::string>(MSG_PROCESS_TERMINATED));
    EXPECT_TRUE(test::wait_ended(*started.pid));
    EXPECT_TRUE(test::wait_ended(child));
    // The child held the pipes too: with it gone the readers end.
    EXPECT_TRUE(state.wait_for_workers(60s));
    const auto err = sink.lines("stderr");
    // The clean-up line shows the server got a stop request; the missing second-interrupt line
    // shows it got only one.
    EXPECT_NE(std::find(err.begin(), err.end(), "srv    operator(): operator(): cleaning up before exit...\n"),
              err.end());
    EXPECT_EQ(std::find(err.begin(), err.end(), "Received second interrupt, terminating immediately.\n"), err.end());
}

TEST_F(ServerProcessTest, AServerThatEndsByItselfTakesWhatItStartedWithIt) {
    test::TempFolder temp;
    const std::string pid_file = temp.text("child");
    const StartResult started = state.start(
        standin({"--spawn-child", "--child-pid-file", pid_file, "--exit-after", "200", "3"}), sink);
    ASSERT_TRUE(started.success);
    const long child = read_pid_file(pid_file);
    ASSERT_GT(child, 0);
    ASSERT_TRUE(test::saw_status(sink));
    EXPECT_EQ(sink.named("orvane:status")[0].dump(),
              test::status_text(R"("state":"stopped","exitCode":3)", started.pid));
    // Ended with it, not left running without a parent.
    EXPECT_TRUE(test::wait_ended(child));
    EXPECT_TRUE(state.wait_for_workers(60s));
}

TEST_F(ServerProcessTest, AServerIgnoringTheRequestIsKilled) {
    const StartResult started = state.start(standin({"--ignore-term"}), sink);
    ASSERT_TRUE(started.success);
    EXPECT_TRUE(saw_line(sink, "stderr", "main: model loaded\n"));
    const StopResult stopped = state.stop(sink);
    EXPECT_TRUE(stopped.success);
    EXPECT_EQ(stopped.message, std::optional<std::string>(MSG_PROCESS_TERMINATED));
    EXPECT_FALSE(state.is_running());
    EXPECT_TRUE(test::wait_ended(*started.pid));
    ASSERT_TRUE(state.wait_for_workers(60s));
    EXPECT_EQ(test::status_count(sink), 1u);
}

TEST_F(ServerProcessTest, ArgumentsArriveIntact) {
    // Spaces, quotes, an empty string, a tab, a backslash and shell characters: none may be split,
    // joined or expanded on the way to the child.
    const std::vector<std::string> tricky = {"a b", "\"quoted\"", "", "it's", "tab\there", "back\\slash", "*", "$HOME"};
    std::vector<std::string> switches = {"--print-args"};
    switches.insert(switches.end(), tricky.begin(), tricky.end());
    const StartResult started = state.start(StartParams{test::server_standin(), standin_args(switches), std::nullopt},
                                            sink);
    ASSERT_TRUE(started.success);
    // $HOME is the last argument, so its line marks that all of them have been printed.
    ASSERT_TRUE(saw_line(sink, "stdout", "ARG[$HOME]\n"));
    // The first line is the program path itself, printed as the child's argv[0].
    std::vector<std::string> expected = {"ARG[" + test::server_standin() + "]\n"};
    for (const auto& arg : standin_args(switches)) expected.push_back("ARG[" + arg + "]\n");
    EXPECT_EQ(sink.lines("stdout"), expected);
}

// The keys and the token are given in spaced and = forms and more than once; the child prints its
// arguments and the two environment variables.
TEST_F(ServerProcessTest, SecretsReachTheServerOnlyThroughItsEnvironment) {
    const StartResult started = state.start(
        standin({"--api-key", "sk-secret-1", "--hf-token=hf_secret_2", "--api-key", "sk-secret-3", "--print-args",
                 "--print-env", "LLAMA_API_KEY", "--print-env", "HF_TOKEN"}),
        sink);
    ASSERT_TRUE(started.success) << started.error.value_or("");
    ASSERT_TRUE(saw_line(sink, "stdout", "ENV[HF_TOKEN=hf_secret_2]\n"));
    // Every form, given once or twice, left the argument list; the keys given twice are
    // joined as the server takes a list of keys.
    std::vector<std::string> expected = {"ARG[" + test::server_standin() + "]\n"};
    for (const auto& arg : standin_args({"-m", "tiny.gguf", "--port", "0", "--print-args", "--print-env",
                                         "LLAMA_API_KEY", "--print-env", "HF_TOKEN"}))
        expected.push_back("ARG[" + arg + "]\n");
    // The two --api-key values are joined with a comma, in the order they were given.
    expected.push_back("ENV[LLAMA_API_KEY=sk-secret-1,sk-secret-3]\n");
    expected.push_back("ENV[HF_TOKEN=hf_secret_2]\n");
    EXPECT_EQ(sink.lines("stdout"), expected);
}

// A lone 0xE9 byte and a lone 0xFF byte are each replaced with U+FFFD, bytes EF BF BD, and \r\n
// ends up as \n; the flood that follows checks that none of its lines is lost.
TEST_F(ServerProcessTest, OutputThatIsNotUtf8DoesNotStopLaterLines) {
    const StartResult started = state.start(standin({"--emit-stdout", "caf\\xE9 au lait\\r\\nlater line\\n",
                                                     "--emit-stderr", "err \\xFF\\n", "--flood", "20000"}),
                                            sink);
    ASSERT_TRUE(started.success);
    ASSERT_TRUE(saw_line(sink, "stdout", "FLOOD-END\n"));
    const auto out = sink.lines("stdout");
    // Two emitted lines, 20000 flood lines and FLOOD-END make 20003.
    ASSERT_EQ(out.size(), 20003u);
    EXPECT_EQ(out[0], "caf\xEF\xBF\xBD au lait\n");
    EXPECT_EQ(out[1], "later line\n");
    // Flood line i sits at index i + 1, after the two emitted lines.
    for (int i = 1; i <= 20000; ++i)
        ASSERT_EQ(out[static_cast<std::size_t>(i + 1)], "flood line " + std::to_string(i) + "\n");
    EXPECT_TRUE(saw_line(sink, "stderr", "err \xEF\xBF\xBD\n"));
    EXPECT_TRUE(saw_line(sink, "stderr", "main: model loaded\n"));
}

// shutdown ends a running server with the same message as stop.
TEST_F(ServerProcessTest, ShutdownStopsAHeldServer) {
    const StartResult started = state.start(standin({}), sink);
    ASSERT_TRUE(started.success);
    const StopResult result = state.shutdown(sink);
    EXPECT_EQ(result.message, std::optional<std::string>(MSG_PROCESS_TERMINATED));
    EXPECT_TRUE(test::wait_ended(*started.pid));
    EXPECT_FALSE(state.is_running());
}

TEST(ServerSecrets, MoveFromTheArgumentsIntoTheEnvironment) {
    using Env = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> left;
        Env env;
    };
    // Each case lists what stays in the argument list and the environment pairs that result, in
    // order. A flag given without a value, or given as the value of another flag, stays in place;
    // only the exact flag names are taken, and tokens given twice keep the last one.
    const std::vector<Case> cases = {
        {"both",
         {"-m", "x.gguf", "--api-key", "k 1", "--hf-token", "hf_abc", "--port", "8080"},
         {"-m", "x.gguf", "--port", "8080"},
         {{"LLAMA_API_KEY", "k 1"}, {"HF_TOKEN", "hf_abc"}}},
        {"short token flag", {"-hft", "t"}, {}, {{"HF_TOKEN", "t"}}},
        {"the = forms",
         {"--api-key=k=1", "-hft=t", "-c", "8"},
         {"-c", "8"},
         {{"LLAMA_API_KEY", "k=1"}, {"HF_TOKEN", "t"}}},
        {"a value that looks like a flag is still the value",
         {"--api-key", "--port"},
         {},
         {{"LLAMA_API_KEY", "--port"}}},
        {"keys given twice: joined", {"--api-key", "a", "--api-key=b"}, {}, {{"LLAMA_API_KEY", "a,b"}}},
        {"tokens given twice: the last", {"--hf-token", "a", "-hft", "b"}, {}, {{"HF_TOKEN", "b"}}},
        {"without a value: left as given", {"--port", "1", "--api-key"}, {"--port", "1", "--api-key"}, {}},
        {"a secret's value is not a flag", {"--alias", "--api-key"}, {"--alias", "--api-key"}, {}},
        {"a longer flag is another flag", {"--api-key-file", "k.txt"}, {"--api-key-file", "k.txt"}, {}},
        {"none", {"-m", "x"}, {"-m", "x"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SecretEnvironment moved = move_secrets_to_environment(c.args);
        EXPECT_EQ(moved.args, c.left);
        EXPECT_EQ(moved.env, c.env);
    }
}

}  // namespace
}  // namespace orvane::core
