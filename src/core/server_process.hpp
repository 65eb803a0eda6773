#pragma once
// The one shared state of the server commands: at most one server child at a time.
//
// Idle: no child held, `running` false. Running: a child held, `running` true.
// - start: Idle -> Running on a successful start; refused while a child is held.
// - stop: ends the child's whole process tree (one SIGTERM to each of its processes, then
//   SIGKILL after a grace time; on Windows Ctrl+C, then its job), confirms that it has ended, sends "orvane:status"
//   {state:"stopped", exitCode:0} and only then answers "Process terminated". A child
//   that will not end leaves the state Running and the stop answers success false.
// - a child that ends by itself (crash, exit, killed from outside) is noticed by its exit
//   watcher, which ends what it left behind as a stop would, empties the slot and sends
//   "orvane:status" once: "stopped" with its exit code, or "error" naming the signal
//   that ended it.
// Either way the status follows the child's last lines: its readers first forward all
// that is left in the pipes (see READER_IDLE_AFTER_EXIT).
// Every end of a child is reported exactly once: by the stop that caused it, or else by
// its watcher; the status carries the child's process id ("pid"), as its start answered
// it.
//
// Threads: per child one exit watcher and two output readers run on threads of their own;
// the exit watcher is the only one that waits for the child. Starts, stops and the
// watchers take the slot's lock in arrival order (a ticket lock); `running` is read
// without it.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/event_sink.hpp"
#include "core/path_rules.hpp"
#include "core/server_records.hpp"

namespace orvane::core {

// How long a stop waits after SIGTERM before it kills the tree outright, and how long it
// then waits for the exit to be confirmed.
inline constexpr std::chrono::milliseconds STOP_GRACE{5000};
inline constexpr std::chrono::milliseconds STOP_CONFIRM_LIMIT{5000};
// How long shutdown waits for the readers and the watcher of the stopped server.
inline constexpr std::chrono::milliseconds SHUTDOWN_WORKER_LIMIT{5000};

// Once the server's tree has ended, its readers go on to their pipes' end, however long
// the page takes their lines, before its end is reported; only a reader whose read has
// waited this long with nothing arriving is cut off: something outside the tree holds its
// pipe open. (At shutdown, when nobody takes events any more, every reader is cut off
// after this long.)
inline constexpr std::chrono::milliseconds READER_IDLE_AFTER_EXIT{2000};

// How long a start waits for the server's exec (a program on a file system that does not
// answer never finishes it); the slot's lock is held meanwhile, so a stop waits this long
// at most.
inline constexpr std::chrono::milliseconds SERVER_START_LIMIT{15000};

// The server's secrets travel in its environment, never in its argument list (which any
// local user can read), in every form the list may hold them: "--api-key KEY" and
// "--api-key=KEY" become LLAMA_API_KEY, "--hf-token TOKEN", "-hft TOKEN" and their "="
// forms become HF_TOKEN, the variables llama-server reads for them. Given more than once,
// the keys are joined with commas (the server takes a comma-separated list of keys, as it
// takes the option given several times) and the last token wins (as on the command
// line). An option without a value (the last argument) holds no secret and stays.
struct SecretEnvironment {
    std::vector<std::string> args;                         // the rest, in order
    std::vector<std::pair<std::string, std::string>> env;  // name, value
};
SecretEnvironment move_secrets_to_environment(const std::vector<std::string>& args);

namespace detail {
struct SharedState;
}

class ServerProcessState {
public:
    ServerProcessState();
    // Leaves a held server running and its threads alone, but cuts them off from every
    // EventSink. Call shutdown() first to stop the server.
    ~ServerProcessState();
    ServerProcessState(const ServerProcessState&) = delete;
    ServerProcessState& operator=(const ServerProcessState&) = delete;

    // The running flag, read without the lock.
    bool is_running() const;

    // Starts the server child unless one is held. Readers and the watcher send their
    // events to `events`, which must outlive them (see shutdown).
    StartResult start(const StartParams& params, EventSink& events);

    // Stops the held server, if any (see the top of this file).
    StopResult stop(EventSink& events);

    // For the end of the program, when nobody takes events any more: stops a held server
    // as stop() does, but waits at most READER_IDLE_AFTER_EXIT for its readers, then waits
    // up to `limit` for every reader and watcher thread to end, and finally cuts off any
    // that is still alive from its EventSink, so the sink may be destroyed afterwards.
    StopResult shutdown(EventSink& events, std::chrono::milliseconds limit = SHUTDOWN_WORKER_LIMIT);

    // Waits until every reader and watcher thread started by this state has ended;
    // false when some are still alive after `limit`.
    bool wait_for_workers(std::chrono::milliseconds limit) const;

private:
    // stop(); `ending` bounds the wait for the readers (see shutdown).
    StopResult stop_held(EventSink& events, bool ending);
    std::shared_ptr<detail::SharedState> shared_;
};

}  // namespace orvane::core
