#include "core/server_process.hpp"

#include <atomic>
#include <exception>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

#include "core/messages.hpp"
#include "core/output_reader.hpp"
#include "core/server_events.hpp"
#include "core/ticket_lock.hpp"
#include "platform/process.hpp"
#include "platform/threads.hpp"

namespace orvane::core {

SecretEnvironment move_secrets_to_environment(const std::vector<std::string>& args) {
    enum class Combine { JoinWithCommas, LastWins };
    struct Secret {
        std::vector<std::string_view> flags;
        std::string_view variable;
        Combine combine;
    };
    static const Secret secrets[] = {
        {{"--api-key"}, "LLAMA_API_KEY", Combine::JoinWithCommas},
        {{"--hf-token", "-hft"}, "HF_TOKEN", Combine::LastWins},
    };
    std::vector<std::optional<std::string>> values(std::size(secrets));
    const auto take = [&](std::size_t secret, std::string value) {
        std::optional<std::string>& held = values[secret];
        if (held && secrets[secret].combine == Combine::JoinWithCommas)
            *held += "," + value;
        else
            held = std::move(value);
    };
    SecretEnvironment result;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        bool moved = false;
        for (std::size_t secret = 0; secret < std::size(secrets) && !moved; ++secret) {
            for (const std::string_view flag : secrets[secret].flags) {
                if (arg == flag && i + 1 < args.size()) {
                    // The next argument is the value, whatever it looks like.
                    take(secret, args[++i]);
                    moved = true;
                    break;
                }
                if (arg.size() > flag.size() && arg.compare(0, flag.size(), flag) == 0 && arg[flag.size()] == '=') {
                    take(secret, arg.substr(flag.size() + 1));
                    moved = true;
                    break;
                }
            }
        }
        if (!moved) result.args.push_back(arg);
    }
    for (std::size_t secret = 0; secret < std::size(secrets); ++secret)
        if (values[secret]) result.env.emplace_back(std::string(secrets[secret].variable), std::move(*values[secret]));
    return result;
}

namespace detail {

// Carries events from the threads of one child to the sink, until cut off.
class EventLink {
public:
    explicit EventLink(EventSink& sink) : sink_(&sink) {}
    void emit(std::string_view name, const Json& payload) {
        std::lock_guard guard(mutex_);
        if (sink_) emit_ignoring_failure(*sink_, name, payload);
    }
    void cut() {
        std::lock_guard guard(mutex_);
        sink_ = nullptr;
    }

private:
    std::mutex mutex_;
    EventSink* sink_;
};

// Adapts the link to the reader's EventSink.
class LinkSink final : public EventSink {
public:
    explicit LinkSink(std::shared_ptr<EventLink> link) : link_(std::move(link)) {}
    bool emit(std::string_view name, const Json& payload) override {
        link_->emit(name, payload);
        return true;
    }

private:
    std::shared_ptr<EventLink> link_;
};

// The count of live reader and watcher threads.
using Workers = platform::CountedThreads;

// One server child, shared by the slot and the child's exit watcher.
struct ServerChild {
    std::unique_ptr<platform::Process> process;
    std::uint32_t pid = 0;
    std::shared_ptr<EventLink> link;
    // Set by the watcher once the child has ended, before it asks for the slot's lock.
    std::mutex mutex;
    std::condition_variable ended;
    bool exited = false;
    // Set by a stop before it ends the tree: the watcher then leaves that to the stop.
    bool stopping = false;
    // Output readers still forwarding lines (guarded by `mutex`, announced on `ended`).
    int readers = 0;
    // The pipes they read, so that reading can be ended when something outside the
    // server's tree keeps one open after the tree has gone.
    std::vector<std::shared_ptr<platform::Pipe>> pipes;
};

// How the wait for the readers of an ended tree ends.
enum class ReadersWait {
    ToTheirEnd,  // each reader to its pipe's end; an idle pipe held from outside is cut
    Bounded,     // the same, and all are cut after READER_IDLE_AFTER_EXIT (nobody takes events)
};

// Waits for the readers once the server's tree has ended: its last lines are still in the
// pipes, and the page may be slow to take them.
void finish_readers(ServerChild& child, ReadersWait wait) {
    std::unique_lock guard(child.mutex);
    const auto until = wait == ReadersWait::Bounded ? platform::Pipe::Clock::now() + READER_IDLE_AFTER_EXIT
                                                    : platform::Pipe::Clock::time_point::max();
    if (platform::finish_reading(
            guard, child.ended, [&] { return child.readers == 0; }, child.pipes, READER_IDLE_AFTER_EXIT, until))
        return;
    for (const auto& pipe : child.pipes) pipe->cancel();
}

struct SharedState {
    std::atomic<bool> running{false};
    TicketLock lock;
    std::shared_ptr<ServerChild> child;           // guarded by `lock`
    std::vector<std::weak_ptr<EventLink>> links;  // guarded by `lock`
    std::shared_ptr<Workers> workers = std::make_shared<Workers>();
};

}  // namespace detail

namespace {

using detail::EventLink;
using detail::ReadersWait;
using detail::ServerChild;
using detail::SharedState;
using detail::Workers;

bool start_reader(const std::shared_ptr<Workers>& workers, std::unique_ptr<platform::Pipe> pipe, LogStreamType type,
                  const std::shared_ptr<ServerChild>& child, std::string& error) {
    std::shared_ptr<platform::Pipe> owned(std::move(pipe));
    if (!owned) return true;
    {
        std::lock_guard guard(child->mutex);
        ++child->readers;
        child->pipes.push_back(owned);
    }
    // The reader holds the child only weakly: the child's record must not outlive the slot
    // and its watcher because a reader is still draining a pipe held open elsewhere.
    std::weak_ptr<ServerChild> weak = child;
    const auto done = [weak] {
        if (const auto held = weak.lock()) {
            {
                std::lock_guard guard(held->mutex);
                --held->readers;
            }
            held->ended.notify_all();
        }
    };
    const bool launched = platform::start_counted(
        workers,
        [owned, type, link = child->link, done] {
            detail::LinkSink sink(link);
            forward_output_lines(*owned, type, sink);
            done();
        },
        error);
    if (!launched) done();
    return launched;
}

// The exit watcher: the only thread that waits for the child.
void watch_exit(const std::shared_ptr<SharedState>& shared, const std::shared_ptr<ServerChild>& child) {
    const platform::ExitStatus status = child->process->wait();
    {
        std::lock_guard guard(child->mutex);
        child->exited = true;
    }
    // A stop waiting for this exit holds the slot's lock: it is told before the lock is
    // asked for, so the two never wait for each other.
    child->ended.notify_all();

    // What the server left behind (a child in its group, one that took a session of its
    // own and holds the pipes) is ended as a stop ends it, unless a stop is doing so.
    bool stopping = false;
    {
        std::lock_guard guard(child->mutex);
        stopping = child->stopping;
    }
    if (!stopping) child->process->end_tree(STOP_GRACE);

    // The server's last lines (often the reason it ended) reach the page before the news
    // of its end, however long the page takes them; output held open by something outside
    // the tree is not waited for long.
    finish_readers(*child, ReadersWait::ToTheirEnd);

    std::lock_guard guard(shared->lock);
    if (shared->child != child) return;  // a stop took it and reports the end itself
    shared->child.reset();
    shared->running.store(false);
    child->link->emit(EVENT_STATUS, to_json(ended_by_itself(status, child->pid)));
}

bool wait_for_exit(ServerChild& child, std::chrono::milliseconds limit) {
    std::unique_lock guard(child.mutex);
    return child.ended.wait_for(guard, limit, [&] { return child.exited; });
}

}  // namespace

ServerProcessState::ServerProcessState() : shared_(std::make_shared<SharedState>()) {}

ServerProcessState::~ServerProcessState() {
    std::lock_guard guard(shared_->lock);
    for (const auto& weak : shared_->links)
        if (const auto link = weak.lock()) link->cut();
    shared_->links.clear();
}

bool ServerProcessState::is_running() const { return shared_->running.load(); }

StartResult ServerProcessState::start(const StartParams& params, EventSink& events) {
    SharedState& shared = *shared_;
    std::lock_guard guard(shared.lock);
    if (shared.child) return StartResult{false, std::nullopt, std::string(MSG_ALREADY_RUNNING)};

    platform::SpawnSpec spec;
    spec.program = params.binary_path;
    SecretEnvironment secrets = move_secrets_to_environment(params.args);
    spec.args = std::move(secrets.args);
    spec.env = std::move(secrets.env);
    spec.cwd = params.cwd ? *params.cwd : resolve_working_dir(params.binary_path, native_path_rules());
    // The server reads nothing: it gets the null device rather than the program's own
    // input, which may be a terminal it would then compete for.
    spec.stdin_mode = platform::StdinMode::Null;
    spec.own_tree = true;
    spec.start_limit = SERVER_START_LIMIT;
    platform::SpawnResult spawned = platform::spawn(spec);
    if (!spawned.process) return StartResult{false, std::nullopt, spawned.error};

    auto child = std::make_shared<ServerChild>();
    child->process = std::move(spawned.process);
    child->pid = child->process->pid();
    child->link = std::make_shared<EventLink>(events);
    std::erase_if(shared.links, [](const std::weak_ptr<EventLink>& weak) { return weak.expired(); });
    shared.links.push_back(child->link);

    shared.running.store(true);
    std::string error;
    bool launched = start_reader(shared.workers, child->process->take_stdout(), LogStreamType::Stdout, child, error) &&
                    start_reader(shared.workers, child->process->take_stderr(), LogStreamType::Stderr, child, error);
    if (launched) {
        shared.child = child;
        launched = platform::start_counted(
            shared.workers, [shared = shared_, child] { watch_exit(shared, child); }, error);
    }
    if (!launched) {
        // Without its threads the server could not be watched or read: it goes again.
        shared.child.reset();
        shared.running.store(false);
        child->process->end_tree(STOP_GRACE);
        child->process->wait();
        return StartResult{false, std::nullopt, concat({MSG_THREAD_FAILED, error})};
    }
    return StartResult{true, child->pid, std::nullopt};
}

StopResult ServerProcessState::stop(EventSink& events) { return stop_held(events, false); }

StopResult ServerProcessState::stop_held(EventSink& events, bool ending) {
    SharedState& shared = *shared_;
    std::lock_guard guard(shared.lock);
    const std::shared_ptr<ServerChild> child = shared.child;
    if (!child) return StopResult{true, std::nullopt, std::string(MSG_NO_PROCESS_RUNNING)};

    {
        std::lock_guard child_guard(child->mutex);
        child->stopping = true;
    }
    child->process->end_tree(STOP_GRACE);
    if (!wait_for_exit(*child, STOP_CONFIRM_LIMIT))
        return StopResult{false, std::string(MSG_STOP_FAILED), std::nullopt};

    finish_readers(*child, ending ? ReadersWait::Bounded : ReadersWait::ToTheirEnd);
    shared.child.reset();
    shared.running.store(false);
    emit_ignoring_failure(events, EVENT_STATUS, to_json(stopped_by_request(child->pid)));
    return StopResult{true, std::nullopt, std::string(MSG_PROCESS_TERMINATED)};
}

StopResult ServerProcessState::shutdown(EventSink& events, std::chrono::milliseconds limit) {
    StopResult result = stop_held(events, true);
    wait_for_workers(limit);
    std::lock_guard guard(shared_->lock);
    for (const auto& weak : shared_->links)
        if (const auto link = weak.lock()) link->cut();
    return result;
}

bool ServerProcessState::wait_for_workers(std::chrono::milliseconds limit) const {
    Workers& workers = *shared_->workers;
    std::unique_lock guard(workers.mutex);
    return workers.changed.wait_for(guard, limit, [&] { return workers.live == 0; });
}

}  // namespace orvane::core
