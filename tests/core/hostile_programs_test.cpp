// Programs that misbehave on purpose, each with the bound the program must keep against it:
// help runs that never stop printing, output without line ends, a server that floods, a
// server whose children escape its process group.

#if defined(__linux__)

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>

#include <unistd.h>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "core/command_runner.hpp"
#include "core/event_queue.hpp"
#include "core/extract_help.hpp"
#include "core/messages.hpp"
#include "core/output_reader.hpp"
#include "core/server_process.hpp"
#include "platform/process.hpp"
#include "proc_probe.hpp"

#include <fcntl.h>
#include <signal.h>

namespace orvane::core {
namespace {

using namespace std::chrono_literals;

std::string help_fixture(const std::string& name) { return std::string(ORVANE_FIXTURE_DIR) + "/help/" + name; }

// The peak resident size of this process since the last reset, in bytes.
std::size_t peak_rss() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
    return 0;
}
void reset_peak_rss() { std::ofstream("/proc/self/clear_refs") << "5"; }
// How far the peak rose above `before`. The kernel's resident counts are summed lazily
// across threads, so a later reading may come out a little below an earlier one.
std::size_t peak_growth(std::size_t before) {
    const std::size_t peak = peak_rss();
    return peak > before ? peak - before : 0;
}

// Far above what any of these may keep, far below what the hostile programs print.
constexpr std::size_t kMemoryBound = 96u << 20;

TEST(HostilePrograms, HelpRunsThatPrintWithoutEndAreEndedAtTheCap) {
    for (const char* script : {"huge_help.sh", "endless_help.sh"}) {
        SCOPED_TRACE(script);
        reset_peak_rss();
        const std::size_t before = peak_rss();
        const HelpResult result = extract_help(help_fixture(script), 120s);
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.error, "The program printed more than 4 MiB of help text and was ended");
        EXPECT_LT(peak_growth(before), kMemoryBound);
    }
    // A help text under the cap still comes whole.
    const HelpResult small = extract_help(help_fixture("no_line_ends.sh"), 120s, 2);
    EXPECT_TRUE(small.success) << small.error;
    EXPECT_EQ(small.output, "AB");
}

// Counts what the server sends without keeping it.
class CountingSink final : public EventSink {
public:
    bool emit(std::string_view name, const Json& payload) override {
        std::lock_guard lock(mutex_);
        if (name == "orvane:log") {
            const auto& text = payload["text"].get_ref<const std::string&>();
            bytes_ += text.size() - 1;  // without the "\n" each line is sent with
            longest_ = std::max(longest_, text.size() - 1);
            ++lines_;
        } else {
            statuses_.push_back(payload);
        }
        changed_.notify_all();
        return true;
    }
    bool wait_for_bytes(std::size_t bytes) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 120s, [&] { return bytes_ >= bytes; });
    }
    std::size_t bytes() {
        std::lock_guard lock(mutex_);
        return bytes_;
    }
    std::size_t longest() {
        std::lock_guard lock(mutex_);
        return longest_;
    }
    std::size_t lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t bytes_ = 0;
    std::size_t longest_ = 0;
    std::size_t lines_ = 0;
    std::vector<Json> statuses_;
};

StartParams shell_server(const std::string& script) { return StartParams{"/bin/sh", {"-c", script}, std::nullopt}; }

TEST(HostilePrograms, AServerLineWithoutEndArrivesWholeInCappedPieces) {
    CountingSink sink;
    ServerProcessState state;
    constexpr std::size_t kBytes = 256u << 20;
    reset_peak_rss();
    const std::size_t before = peak_rss();
    const StartResult started = start_process(
        sink, state, shell_server("head -c " + std::to_string(kBytes) + " /dev/zero | tr '\\0' x"));
    ASSERT_TRUE(started.success) << started.error.value_or("");
    EXPECT_TRUE(sink.wait_for_bytes(kBytes));
    EXPECT_EQ(sink.bytes(), kBytes);
    EXPECT_EQ(sink.longest(), OUTPUT_LINE_CAP);
    EXPECT_EQ(sink.lines(), kBytes / OUTPUT_LINE_CAP);
    EXPECT_LT(peak_growth(before), kMemoryBound);
    state.shutdown(sink);
    EXPECT_TRUE(state.wait_for_workers(60s));
}

TEST(HostilePrograms, HelpRunsThatHoldEveryLongWorkerLeaveStopAndIsRunningFree) {
    CountingSink sink;
    ServerProcessState state;
    const Dispatcher dispatcher(sink, state);
    CommandRunner runner(dispatcher);
    const std::string dir = std::filesystem::temp_directory_path() / ("orvane-lanes-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ::setenv("ORVANE_TEST_STARTED", (dir + "/started").c_str(), 1);
    ::setenv("ORVANE_TEST_RELEASE", (dir + "/release").c_str(), 1);
    const std::string help = Json{{"binaryPath", help_fixture("wait_for_release.sh")}}.dump();

    std::vector<std::promise<CallOutcome>> helps(LONG_LANE_WORKERS + 2);
    for (auto& answer : helps)
        ASSERT_TRUE(runner.submit("extract_help", help, [&answer](CallOutcome o) { answer.set_value(std::move(o)); }));
    for (const char* quick : {"stop_process", "is_running", "get_system_info"}) {
        SCOPED_TRACE(quick);
        std::promise<CallOutcome> answer;
        ASSERT_TRUE(runner.submit(quick, "{}", [&answer](CallOutcome o) { answer.set_value(std::move(o)); }));
        // No help run can end before the release file exists: a quick call sharing their
        // workers would wait here until the hang detector fires.
        auto future = answer.get_future();
        ASSERT_EQ(future.wait_for(120s), std::future_status::ready);
        EXPECT_TRUE(future.get().ok);
    }
    EXPECT_EQ(runner.submit("no_such_command", "{}", [](CallOutcome) { FAIL(); }), false);

    std::ofstream(dir + "/release") << "";
    for (auto& answer : helps) {
        auto future = answer.get_future();
        ASSERT_EQ(future.wait_for(120s), std::future_status::ready);
        EXPECT_EQ(future.get().text, R"({"output":"released --help\n","success":true})");
    }
    EXPECT_TRUE(runner.wait_for_done(60s));
    std::filesystem::remove_all(dir);
}

// The window's side of the events, as the shell runs it: a bounded queue drained one
// batch a frame by a thread of its own.
class WindowSink final : public EventSink {
public:
    WindowSink() {
        queue_.listen("orvane:log");
        queue_.listen("orvane:status");
        drainer_ = std::thread([this] { drain(); });
    }
    ~WindowSink() override {
        done_ = true;
        queue_.close();
        drainer_.join();
    }
    bool emit(std::string_view name, const Json& payload) override {
        queue_.push(name, payload);
        return true;
    }
    std::size_t lines() const { return lines_.load(); }
    bool saw_stopped() const { return stopped_.load(); }

private:
    void drain() {
        while (!done_) {
            const auto batch = queue_.take_batch(EVENT_BATCH_MAX_EVENTS, EVENT_BATCH_MAX_BYTES);
            if (batch.count > 0) {
                for (const auto& event : Json::parse(batch.json)) {
                    if (event[0] == "orvane:log")
                        ++lines_;
                    else if (event[1]["state"] == "stopped")
                        stopped_ = true;
                }
            }
            std::this_thread::sleep_for(16ms);
        }
    }
    EventQueue queue_;
    std::atomic<bool> done_{false};
    std::atomic<std::size_t> lines_{0};
    std::atomic<bool> stopped_{false};
    std::thread drainer_;
};

TEST(HostilePrograms, StopAndIsRunningAnswerWhileTheServerFloods) {
    WindowSink sink;
    ServerProcessState state;
    const StartResult started = start_process(sink, state, StartParams{"/usr/bin/yes", {"flood"}, std::nullopt});
    ASSERT_TRUE(started.success) << started.error.value_or("");
    // The readers now wait on a full queue: the flood is held back by the pipe.
    ASSERT_TRUE(test::eventually([&] { return sink.lines() > 3 * EVENT_BATCH_MAX_EVENTS; }, 120s));
    EXPECT_TRUE(is_running(state));
    reset_peak_rss();
    const std::size_t before = peak_rss();
    const StopResult stopped = stop_process(sink, state);
    EXPECT_TRUE(stopped.success);
    EXPECT_EQ(stopped.message, std::optional<std::string>(MSG_PROCESS_TERMINATED));
    EXPECT_FALSE(is_running(state));
    EXPECT_TRUE(test::wait_ended(*started.pid));
    EXPECT_TRUE(test::eventually([&] { return sink.saw_stopped(); }, 120s));
    EXPECT_LT(peak_growth(before), kMemoryBound);
    state.shutdown(sink);
    EXPECT_TRUE(state.wait_for_workers(60s));
}

TEST(HostilePrograms, AChildThatLeftTheGroupIsEndedByStopAndReadingEnds) {
    const std::string dir = std::filesystem::temp_directory_path() / ("orvane-setsid-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string pid_file = dir + "/escaper";
    CountingSink sink;
    ServerProcessState state;
    // The escaper takes a session (and group) of its own, keeps the output pipes and
    // outlives its parent, which ends at once.
    const StartResult started = start_process(
        sink, state,
        shell_server("setsid sh -c 'echo $$ > " + pid_file + ".tmp; mv " + pid_file + ".tmp " + pid_file +
                     "; exec sleep 600' & sleep 600"));
    ASSERT_TRUE(started.success) << started.error.value_or("");
    ASSERT_TRUE(test::eventually([&] { return std::filesystem::exists(pid_file); }, 60s));
    long escaper = 0;
    std::ifstream(pid_file) >> escaper;
    ASSERT_GT(escaper, 0);
    EXPECT_FALSE(test::process_ended(escaper));

    const StopResult stopped = stop_process(sink, state);
    EXPECT_TRUE(stopped.success);
    EXPECT_EQ(stopped.message, std::optional<std::string>(MSG_PROCESS_TERMINATED));
    EXPECT_TRUE(test::wait_ended(escaper));
    // Nothing holds the pipes any more: the readers and the watcher are gone.
    EXPECT_TRUE(state.wait_for_workers(60s));
    state.shutdown(sink);
    std::filesystem::remove_all(dir);
}

TEST(HostilePrograms, AServerHoldsOnlyItsThreeStandardStreams) {
    // A descriptor of ours that a careless spawn would hand on: no close-on-exec flag.
    const int leaky = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaky, 0);
    CountingSink sink;
    ServerProcessState state;
    const StartResult started = start_process(sink, state, StartParams{"/bin/sleep", {"600"}, std::nullopt});
    ASSERT_TRUE(started.success) << started.error.value_or("");
    const std::string proc = "/proc/" + std::to_string(*started.pid);
    const auto held = [&] {
        std::vector<std::string> fds;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(proc + "/fd", error))
            fds.push_back(entry.path().filename());
        std::sort(fds.begin(), fds.end());
        return fds;
    };
    // Until exec the child is a copy of this process, and the kernel names the new program
    // a moment before it closes the close-on-exec descriptors: look once it runs `sleep`,
    // and give the exec time to finish. A descriptor handed on stays, and fails the test.
    ASSERT_TRUE(
        test::eventually([&] { return std::filesystem::read_symlink(proc + "/exe").filename() == "sleep"; }, 60s));
    test::eventually([&] { return held() == std::vector<std::string>{"0", "1", "2"}; }, 60s);
    EXPECT_EQ(held(), (std::vector<std::string>{"0", "1", "2"}));
    ::close(leaky);
    state.shutdown(sink);
}

TEST(HostilePrograms, AChildNeverOutlivesTheProgramThatStartedIt) {
    // The holder stands for Orvane: it starts `sleep` from a thread that ends at once, then
    // is killed with SIGKILL, so nothing of its own can end the child.
    platform::SpawnSpec spec;
    spec.program = ORVANE_FIXTURE_BIN_DIR "/spawn_holder";
    spec.args = {"/bin/sleep", "600"};
    spec.stdin_mode = platform::StdinMode::Null;
    platform::SpawnResult holder = platform::spawn(spec);
    ASSERT_TRUE(holder.process) << holder.error;
    auto out = holder.process->take_stdout();
    std::string text;
    char buffer[64];
    while (text.find('\n') == std::string::npos) {
        const long n = out->read(buffer, sizeof buffer);
        ASSERT_GT(n, 0) << "the holder ended without starting its child";
        text.append(buffer, static_cast<std::size_t>(n));
    }
    const long child = std::stol(text);
    // The thread that asked for the child has ended; the child lives on.
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(test::process_ended(child));

    ::kill(static_cast<pid_t>(holder.process->pid()), SIGKILL);
    holder.process->wait();
    EXPECT_TRUE(test::wait_ended(child));
}

}  // namespace
}  // namespace orvane::core

#endif  // __linux__
