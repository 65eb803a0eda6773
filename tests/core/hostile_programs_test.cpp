// Programs that misbehave on purpose, each with the bound the program must keep against it:
// help runs that never stop printing or leave children behind, output without line ends, a
// server that floods, children that escape their process group, a start whose exec never
// finishes.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <string>

#include <unistd.h>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "core/command_runner.hpp"
#include "core/event_queue.hpp"
#include "core/extract_help.hpp"
#include "core/gpu_query.hpp"
#include "core/messages.hpp"
#include "core/output_reader.hpp"
#include "core/server_process.hpp"
#include "dispatch_call.hpp"
#include "platform/linux/child_start.hpp"
#include "platform/process.hpp"
#include "platform/start_errors.hpp"
#include "proc_probe.hpp"
#include "recording_sink.hpp"
#include "server_test_support.hpp"
#include "temp_folder.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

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
    const StartResult started = state.start(
        shell_server("head -c " + std::to_string(kBytes) + " /dev/zero | tr '\\0' x"), sink);
    ASSERT_TRUE(started.success) << started.error.value_or("");
    EXPECT_TRUE(sink.wait_for_bytes(kBytes));
    EXPECT_EQ(sink.bytes(), kBytes);
    EXPECT_EQ(sink.longest(), OUTPUT_LINE_CAP);
    EXPECT_EQ(sink.lines(), kBytes / OUTPUT_LINE_CAP);
    EXPECT_LT(peak_growth(before), kMemoryBound);
    state.shutdown(sink);
    EXPECT_TRUE(state.wait_for_workers(60s));
}

// `count` help runs that hold their long-lane workers until release().
class HeldHelpRuns {
public:
    HeldHelpRuns(CommandRunner& runner, std::size_t count) : answers_(count) {
        ::setenv("ORVANE_TEST_STARTED", (dir_ + "/started").c_str(), 1);
        ::setenv("ORVANE_TEST_RELEASE", (dir_ + "/release").c_str(), 1);
        const std::string help = Json{{"binaryPath", help_fixture("wait_for_release.sh")}}.dump();
        for (auto& answer : answers_)
            EXPECT_TRUE(
                runner.submit("extract_help", help, [&answer](CallOutcome o) { answer.set_value(std::move(o)); }));
    }
    void release() const { std::ofstream(dir_ + "/release") << ""; }
    // Every run's answer once released; false when one does not come (a hang).
    bool answered(std::vector<CallOutcome>& outcomes) {
        for (auto& answer : answers_) {
            auto future = answer.get_future();
            if (future.wait_for(120s) != std::future_status::ready) return false;
            outcomes.push_back(future.get());
        }
        return true;
    }

private:
    const test::TempFolder temp_{"orvane-lanes"};
    const std::string dir_ = temp_.text();
    std::vector<std::promise<CallOutcome>> answers_;
};

TEST(HostilePrograms, HelpRunsThatHoldEveryLongWorkerLeaveQuickCallsFreeAndAScanSaysItWaits) {
    test::RecordingSink sink;
    ServerProcessState state;
    const Dispatcher dispatcher(sink, state);
    CommandRunner runner(dispatcher);
    HeldHelpRuns helps(runner, LONG_LANE_WORKERS + 2);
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

    // A scan now waits behind them, and tells the page so.
    const auto scan_events = [&] { return sink.named("orvane:scan"); };
    std::promise<CallOutcome> scan;
    ASSERT_TRUE(runner.submit("scan_assets", Json{{"customSearchDirs", Json::array()}}.dump(),
                              [&scan](CallOutcome o) { scan.set_value(std::move(o)); }));
    ASSERT_TRUE(sink.wait_until([](const auto& events) {
        for (const auto& event : events)
            if (event.first == "orvane:scan") return true;
        return false;
    }));
    EXPECT_EQ(scan_events(), (std::vector<Json>{Json{{"waiting", 1}, {"sequence", 1}}}));

    helps.release();
    std::vector<CallOutcome> outcomes;
    ASSERT_TRUE(helps.answered(outcomes));
    for (const CallOutcome& outcome : outcomes)
        EXPECT_EQ(outcome.text, R"({"output":"released --help\n","success":true})");
    auto scanned = scan.get_future();
    ASSERT_EQ(scanned.wait_for(120s), std::future_status::ready);
    EXPECT_TRUE(scanned.get().ok);
    // It said when it stopped waiting, before it answered.
    EXPECT_EQ(scan_events(),
              (std::vector<Json>{Json{{"waiting", 1}, {"sequence", 1}}, Json{{"waiting", 0}, {"sequence", 2}}}));
    EXPECT_TRUE(runner.wait_for_done(60s));
}

// Holds a scan's "waiting: 1" back until the change after it has been told, as a sender
// that waits for room in the page's queue may be held.
class HoldingBackSink final : public EventSink {
public:
    bool emit(std::string_view name, const Json& payload) override {
        const bool scan = name == EVENT_SCAN;
        if (scan && payload.value("waiting", -1) == 1) {
            std::unique_lock lock(mutex_);
            held_ = true;
            changed_.notify_all();
            changed_.wait_for(lock, 120s, [&] { return told_after_; });
        }
        const bool sent = events.emit(name, payload);
        if (scan && payload.value("waiting", -1) == 0) {
            std::lock_guard lock(mutex_);
            told_after_ = true;
            changed_.notify_all();
        }
        return sent;
    }
    bool wait_held() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 120s, [&] { return held_; });
    }
    test::RecordingSink events;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool told_after_ = false;
};

TEST(HostilePrograms, ScanWaitsToldInTheOtherOrderSayWhichIsNewer) {
    HoldingBackSink sink;
    ServerProcessState state;
    const Dispatcher dispatcher(sink, state);
    CommandRunner runner(dispatcher);
    HeldHelpRuns helps(runner, LONG_LANE_WORKERS);

    // The scan queues behind the help runs; telling so is held up on its way.
    std::promise<CallOutcome> scan;
    std::thread submitter([&] {
        runner.submit("scan_assets", Json{{"customSearchDirs", Json::array()}}.dump(),
                      [&scan](CallOutcome o) { scan.set_value(std::move(o)); });
    });
    const bool held = sink.wait_held();
    // Meanwhile the help runs end, the scan starts and says it waits no more.
    helps.release();
    submitter.join();
    ASSERT_TRUE(held);
    std::vector<CallOutcome> outcomes;
    ASSERT_TRUE(helps.answered(outcomes));
    ASSERT_EQ(scan.get_future().wait_for(120s), std::future_status::ready);
    EXPECT_TRUE(runner.wait_for_done(60s));

    const auto told = sink.events.named("orvane:scan");
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].value("waiting", -1), 0);
    EXPECT_EQ(told[1].value("waiting", -1), 1);
    // The later change has the greater number: the page keeps "no scan waits".
    EXPECT_GT(told[0].value("sequence", 0), told[1].value("sequence", 0));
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
    const StartResult started = state.start(StartParams{"/usr/bin/yes", {"flood"}, std::nullopt}, sink);
    ASSERT_TRUE(started.success) << started.error.value_or("");
    // The readers now wait on a full queue: the flood is held back by the pipe.
    ASSERT_TRUE(test::eventually([&] { return sink.lines() > 3 * EVENT_BATCH_MAX_EVENTS; }, 120s));
    EXPECT_TRUE(state.is_running());
    reset_peak_rss();
    const std::size_t before = peak_rss();
    const StopResult stopped = state.stop(sink);
    EXPECT_TRUE(stopped.success);
    EXPECT_EQ(stopped.message, std::optional<std::string>(MSG_PROCESS_TERMINATED));
    EXPECT_FALSE(state.is_running());
    EXPECT_TRUE(test::wait_ended(*started.pid));
    EXPECT_TRUE(test::eventually([&] { return sink.saw_stopped(); }, 120s));
    EXPECT_LT(peak_growth(before), kMemoryBound);
    state.shutdown(sink);
    EXPECT_TRUE(state.wait_for_workers(60s));
}

// A page that takes nothing in until released, as while a native question is open: every
// event waits, as a reader waits for room in the page's queue.
class HeldSink final : public EventSink {
public:
    bool emit(std::string_view name, const Json& payload) override {
        {
            std::unique_lock lock(mutex_);
            waiting_ = true;
            changed_.notify_all();
            changed_.wait_for(lock, 120s, [&] { return !held_; });
        }
        return events.emit(name, payload);
    }
    // True once a sender waits.
    bool wait_for_sender() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 120s, [&] { return waiting_; });
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        changed_.notify_all();
    }
    test::RecordingSink events;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = true;
    bool waiting_ = false;
};

TEST(HostilePrograms, AServerThatEndsWhileThePageTakesNothingInHasEveryLineShownBeforeItsEnd) {
    // The server leaves a process outside its tree that holds its pipes (it dropped its
    // environment and took a session of its own), writes many lines, its last words, and
    // ends. The page takes nothing in for far longer than the readers' idle bound: every
    // line must still come, in order, and the end after them.
    const test::TempFolder temp("orvane-held");
    const std::string pid_file = temp.text("outsider");
    constexpr int kLines = 2000;  // far more than a reader holds, and less than a pipe
    HeldSink sink;
    ServerProcessState state;
    const StartResult started = state.start(
        shell_server("env -i setsid sleep 600 & echo $! > '" + pid_file + "'; i=0; while [ $i -lt " +
                     std::to_string(kLines) + " ]; do i=$((i+1)); echo \"line $i\"; done; " +
                     "echo 'error: out of memory' >&2; exit 1"),
        sink);
    ASSERT_TRUE(started.success) << started.error.value_or("");
    ASSERT_TRUE(test::wait_ended(*started.pid));
    ASSERT_TRUE(sink.wait_for_sender());
    // The page stays blocked well past the bound: that is the case itself, not a wait for
    // something to happen (a reader cut off meanwhile would drop the lines still piped).
    std::this_thread::sleep_for(3 * READER_IDLE_AFTER_EXIT);
    EXPECT_TRUE(sink.events.events().empty());
    EXPECT_TRUE(state.is_running());  // the end waits for the lines

    sink.release();
    ASSERT_TRUE(test::saw_status(sink.events));
    const auto events = sink.events.events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().first, "orvane:status");
    EXPECT_EQ(events.back().second.value("exitCode", 0), 1);
    std::vector<std::string> expected;
    for (int i = 1; i <= kLines; ++i) expected.push_back("line " + std::to_string(i) + "\n");
    EXPECT_EQ(sink.events.lines("stdout"), expected);
    EXPECT_EQ(sink.events.lines("stderr"), std::vector<std::string>{"error: out of memory\n"});
    EXPECT_TRUE(state.wait_for_workers(60s));

    long outsider = 0;
    ASSERT_TRUE(std::ifstream(pid_file) >> outsider);
    EXPECT_FALSE(test::process_ended(outsider));
    ::kill(static_cast<pid_t>(outsider), SIGKILL);
    state.shutdown(sink);
}

TEST(HostilePrograms, AChildThatLeftTheGroupIsEndedByStopAndReadingEnds) {
    const test::TempFolder temp("orvane-setsid");
    const std::string pid_file = temp.text("escaper");
    CountingSink sink;
    ServerProcessState state;
    // The escaper takes a session (and group) of its own, keeps the output pipes and
    // outlives its parent, which ends at once.
    const StartResult started = state.start(
        shell_server("setsid sh -c 'echo $$ > " + pid_file + ".tmp; mv " + pid_file + ".tmp " + pid_file +
                     "; exec sleep 600' & sleep 600"),
        sink);
    ASSERT_TRUE(started.success) << started.error.value_or("");
    ASSERT_TRUE(test::eventually([&] { return std::filesystem::exists(pid_file); }, 60s));
    long escaper = 0;
    std::ifstream(pid_file) >> escaper;
    ASSERT_GT(escaper, 0);
    EXPECT_FALSE(test::process_ended(escaper));

    const StopResult stopped = state.stop(sink);
    EXPECT_TRUE(stopped.success);
    EXPECT_EQ(stopped.message, std::optional<std::string>(MSG_PROCESS_TERMINATED));
    EXPECT_TRUE(test::wait_ended(escaper));
    // Nothing holds the pipes any more: the readers and the watcher are gone.
    EXPECT_TRUE(state.wait_for_workers(60s));
    state.shutdown(sink);
}

TEST(HostilePrograms, AServerHoldsOnlyItsThreeStandardStreams) {
    // A descriptor of ours that a careless spawn would hand on: no close-on-exec flag.
    const int leaky = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaky, 0);
    CountingSink sink;
    ServerProcessState state;
    const StartResult started = state.start(StartParams{"/bin/sleep", {"600"}, std::nullopt}, sink);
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

// A short run that starts the forking thread, and reaps the children given up on.
void run_true() {
    platform::SpawnSpec spec;
    spec.program = "/bin/true";
    platform::run_to_end(spec, 60s);
}

// The counts a run may leave behind, taken once the forking thread and the reading threads
// of an earlier run are there or gone.
struct Held {
    int threads = 0;
    int descriptors = 0;
    int children = 0;
};
Held held_now() {
    const int threads = test::settled_threads();
    return Held{threads, test::open_descriptors(), test::children()};
}

long read_id(const std::string& file) {
    long id = 0;
    test::eventually([&] { return static_cast<bool>(std::ifstream(file) >> id); });
    return id;
}

TEST(HostilePrograms, RunsToTheirEndTakeWhatTheyLeftBehindWithThem) {
    // A help program and a GPU tool that end at once, leaving two children that hold their
    // pipes (one in their group, one in a session of its own): each run ends them, and
    // nothing of it holds a thread or a descriptor of the program once it has answered.
    const test::TempFolder temp("orvane-left");
    const std::string left = temp.text("left");
    ::setenv("ORVANE_TEST_LEFT", left.c_str(), 1);
    const std::string tool = temp.file("bin/nvidia-smi", "#!/bin/sh\n. '" + help_fixture("leaves_children.sh") +
                                                             "' >/dev/null\necho 'GPU A, 512, 256, 256, 7'\n");
    ::chmod(tool.c_str(), 0755);
    run_true();  // the forking thread is there
    const Held before = held_now();

    struct Run {
        const char* what;
        std::function<bool()> run;
    };
    const Run runs[] = {
        {"help run", [] { return extract_help(help_fixture("leaves_children.sh"), 120s).success; }},
        {"GPU tool", [] { return !query_nvidia_gpus(120s).empty(); }},
    };
    const char* path = std::getenv("PATH");
    const std::string saved_path = path ? path : "";
    ::setenv("PATH", (temp.text("bin") + ":/usr/bin:/bin").c_str(), 1);
    for (const Run& run : runs) {
        SCOPED_TRACE(run.what);
        for (int round = 0; round < 3; ++round) {
            std::filesystem::remove(left + ".group");
            std::filesystem::remove(left + ".session");
            EXPECT_TRUE(run.run());
            EXPECT_TRUE(test::wait_ended(read_id(left + ".group")));
            EXPECT_TRUE(test::wait_ended(read_id(left + ".session")));
        }
    }
    ::setenv("PATH", saved_path.c_str(), 1);
    const Held after = held_now();
    EXPECT_LE(after.threads, before.threads);
    EXPECT_EQ(after.descriptors, before.descriptors);
    EXPECT_TRUE(test::eventually([&] { return test::children() == before.children; })) << test::children();
    ::unsetenv("ORVANE_TEST_LEFT");
}

// A program whose exec never finishes, as on a file system that does not answer: its
// children wait at the gate between fork and exec until the test opens it.
class HungExec : public ::testing::Test {
protected:
    void SetUp() override {
        program_ = temp_.file("hung-llama-server", "#!/bin/sh\necho \"released $1\"\n");
        ::chmod(program_.c_str(), 0755);
        ASSERT_EQ(::pipe2(gate_, O_CLOEXEC), 0);
        platform::procfs::hold_exec_for_tests(program_, gate_[0]);
    }
    void TearDown() override {
        platform::procfs::hold_exec_for_tests("", -1);
        open_gate();
        for (const int end : gate_) ::close(end);
    }
    // A byte for each child at the gate (each holds the write end too, so closing it
    // would not do).
    void open_gate() {
        if (gate_[1] < 0) return;
        const char bytes[16] = {};
        ASSERT_EQ(::write(gate_[1], bytes, sizeof bytes), static_cast<ssize_t>(sizeof bytes));
    }
    const test::TempFolder temp_{"orvane-hung"};
    std::string program_;
    int gate_[2] = {-1, -1};
};

TEST_F(HungExec, AStartThatNeverFinishesItsExecHoldsUpOnlyItsOwnCall) {
    const int children = test::children();
    auto help = std::async(std::launch::async, [&] { return extract_help(program_, 120s); });
    ASSERT_TRUE(test::eventually([&] { return test::children() > children; }));

    // Meanwhile every other start goes on, and so do the quick calls.
    platform::SpawnSpec other;
    other.program = "/bin/echo";
    other.args = {"other"};
    EXPECT_EQ(platform::run_to_end(other, 120s).out, "other\n");
    test::RecordingSink sink;
    ServerProcessState state;
    const Dispatcher dispatcher(sink, state);
    const StartResult started = state.start(StartParams{"/bin/sleep", {"600"}, std::nullopt}, sink);
    EXPECT_TRUE(started.success) << started.error.value_or("");
    EXPECT_TRUE(orvane::test::dispatch_call(dispatcher, "is_running", "{}").ok);
    EXPECT_TRUE(orvane::test::dispatch_call(dispatcher, "get_system_info", "{}").ok);
    EXPECT_EQ(state.stop(sink).message, std::optional<std::string>(MSG_PROCESS_TERMINATED));
    EXPECT_EQ(help.wait_for(0s), std::future_status::timeout);

    // The file system answers at last: the exec goes on and the run answers.
    open_gate();
    const HelpResult answer = help.get();
    EXPECT_TRUE(answer.success) << answer.error;
    EXPECT_EQ(answer.output, "released --help\n");
    state.shutdown(sink);
}

TEST_F(HungExec, AStartStuckInItsExecIsGivenUpAtItsBound) {
    const int children = test::children();
    platform::SpawnSpec spec;
    spec.program = program_;
    spec.start_limit = 300ms;
    const platform::SpawnResult result = platform::spawn(spec);
    EXPECT_EQ(result.process, nullptr);
    EXPECT_EQ(result.error, platform::start_timed_out_error(300ms));
    EXPECT_EQ(result.error,
              "The program did not start within 0.3 s (the file system that holds it may not be "
              "answering) and was ended");
    // The child was ended; it is reaped when the next start comes.
    run_true();
    EXPECT_TRUE(test::eventually([&] {
        run_true();
        return test::children() == children;
    })) << test::children();
}

}  // namespace
}  // namespace orvane::core
