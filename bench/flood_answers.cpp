// Answer times of is_running and Stop while the server floods its output (`yes`), next to
// the line rate that reaches the window. The window is stood in for by a thread that takes
// one batch of the bounded event queue a frame (16 ms), as the shell does; the calls go
// through the same command lanes as the page's. The baseline is is_running's answer time
// with no server, measured in the same run.
//
//   bench_flood_answers [SECONDS]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

#include "core/command_runner.hpp"
#include "core/dispatcher.hpp"
#include "core/event_queue.hpp"
#include "core/server_process.hpp"

using namespace orvane::core;
using clock_type = std::chrono::steady_clock;

namespace {

// Stands in for the window: emit queues each event, and a drainer thread takes at most one batch
// every 16 ms and adds the batch's event count to lines_.
class WindowStandIn final : public EventSink {
public:
    WindowStandIn() {
        queue_.listen("orvane:log");
        queue_.listen("orvane:status");
        drainer_ = std::thread([this] {
            while (!done_) {
                // Each batch is capped by both an event count and a byte size, so the delivered
                // line rate is bounded by those caps times about 60 frames a second.
                const auto batch = queue_.take_batch(EVENT_BATCH_MAX_EVENTS, EVENT_BATCH_MAX_BYTES);
                lines_ += batch.count;
                std::this_thread::sleep_for(std::chrono::milliseconds(16));
            }
        });
    }
    // done_ is set before the queue is closed and the thread joined, so the drainer's loop ends
    // after its current pass.
    ~WindowStandIn() override {
        done_ = true;
        queue_.close();
        drainer_.join();
    }
    // Never refuses an event: each one goes into the queue and is counted only when a batch takes
    // it.
    bool emit(std::string_view name, const Json& payload) override {
        queue_.push(name, payload);
        return true;
    }
    std::size_t lines() const { return lines_.load(); }

private:
    EventQueue queue_;
    std::atomic<bool> done_{false};
    std::atomic<std::size_t> lines_{0};
    std::thread drainer_;
};

// Times one call from submit to its answer: the promise is fulfilled on the worker's thread and
// this thread blocks on its future, so the figure includes lane queueing and the handler's run.
double call_ms(CommandRunner& runner, const char* name) {
    std::promise<CallOutcome> answer;
    const auto start = clock_type::now();
    runner.submit(name, "{}", [&](CallOutcome outcome) { answer.set_value(std::move(outcome)); });
    answer.get_future().wait();
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

// Nearest-rank pick on a sorted copy at index floor(p·n), clamped to the last element: with 100
// values, p 0.99 gives index 99 and p 1.0 gives index 100, clamped to 99, the maximum.
double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

// One call at a time with a 10 ms pause; a call begun just before the deadline still finishes and
// is kept.
std::vector<double> poll(CommandRunner& runner, double seconds) {
    std::vector<double> times;
    const auto end = clock_type::now() + std::chrono::duration<double>(seconds);
    while (clock_type::now() < end) {
        times.push_back(call_ms(runner, "is_running"));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    WindowStandIn window;
    ServerProcessState state;
    const Dispatcher dispatcher(window, state);
    CommandRunner runner(dispatcher);

    const std::vector<double> idle = poll(runner, 1.0);

    // yes prints its argument line after line without end, so the server's output is a steady
    // flood from here until the stop.
    const StartResult started = state.start(StartParams{"/usr/bin/yes", {"flood"}, std::nullopt}, window);
    if (!started.success) {
        std::fprintf(stderr, "could not start yes: %s\n", started.error.value_or("").c_str());
        return 1;
    }
    // Only events taken after this point count toward the flood rate.
    const std::size_t lines_before = window.lines();
    const auto flood_start = clock_type::now();
    const std::vector<double> flooding = poll(runner, seconds);
    // The measured span is used rather than `seconds`, because the last call can run past the
    // deadline.
    const double flood_seconds = std::chrono::duration<double>(clock_type::now() - flood_start).count();
    const double rate = static_cast<double>(window.lines() - lines_before) / flood_seconds;
    // Stop is timed while the flood is still running; shutdown afterwards only tidies up whatever
    // state is left.
    const double stop = call_ms(runner, "stop_process");
    state.shutdown(window);

    const double idle_p50 = percentile(idle, 0.5);
    std::printf("  flood line rate to the window:  %.0f lines/s\n", rate);
    std::printf("  is_running idle        p50 %.3f ms  p99 %.3f ms  (baseline)\n", idle_p50, percentile(idle, 0.99));
    std::printf("  is_running in a flood  p50 %.3f ms  p99 %.3f ms  max %.3f ms  (p50 %.2fx baseline)\n",
                percentile(flooding, 0.5), percentile(flooding, 0.99), percentile(flooding, 1.0),
                percentile(flooding, 0.5) / idle_p50);
    std::printf("  stop_process in a flood         %.1f ms  (%.0fx is_running's idle p50)\n", stop, stop / idle_p50);
    return 0;
}
