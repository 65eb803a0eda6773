// Programs that misbehave on purpose, each with the bound the program must keep against it:
// help runs that never stop printing, output without line ends, a server that floods, a
// server whose children escape its process group.

#if defined(__linux__)

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>

#include <filesystem>
#include <future>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/command_runner.hpp"
#include "core/extract_help.hpp"
#include "core/output_reader.hpp"
#include "core/server_process.hpp"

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
        EXPECT_LT(peak_rss() - before, kMemoryBound);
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
    std::size_t bytes() { std::lock_guard lock(mutex_); return bytes_; }
    std::size_t longest() { std::lock_guard lock(mutex_); return longest_; }
    std::size_t lines() { std::lock_guard lock(mutex_); return lines_; }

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
    EXPECT_LT(peak_rss() - before, kMemoryBound);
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

}  // namespace
}  // namespace orvane::core

#endif  // __linux__
