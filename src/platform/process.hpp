#pragma once
// Child processes: start with an argument list and piped output, read the pipes,
// wait for the exit, end the whole process tree. No call throws across this layer;
// each says whether it worked.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvane::platform {

// How a process ended.
struct ExitStatus {
    bool exited = false;  // ended by itself with an exit code
    int code = 0;         // exit code when `exited`
    int signal = 0;       // POSIX: the signal that ended it when !exited; 0 on Windows
    // "exit code 1", "terminated by signal 9 (Killed)".
    std::string describe() const;
};

// The read end of one output pipe of a child. Owned by one reader at a time.
class Pipe {
public:
    using Clock = std::chrono::steady_clock;
    virtual ~Pipe() = default;
    // Reads up to `size` bytes, blocking until some arrive. Returns the count,
    // 0 at the end of the stream, -1 on a read error.
    long read(char* buffer, std::size_t size) {
        reading_since_.store(Clock::now().time_since_epoch().count());
        const long n = read_some(buffer, size);
        reading_since_.store(NOT_READING);
        return n;
    }
    // When the read under way began, so nothing has arrived since; nothing while no read
    // is under way (its reader is busy with what it read). Any thread may ask.
    std::optional<Clock::time_point> reading_since() const {
        const Clock::rep since = reading_since_.load();
        if (since == NOT_READING) return std::nullopt;
        return Clock::time_point(Clock::duration(since));
    }
    // From now on, a read (the one under way on another thread too) that finds the pipe
    // empty ends the stream: for a pipe that something outside the child's tree still
    // holds open. What the pipe holds is still read.
    virtual void cancel() = 0;

protected:
    // The read itself (see read()).
    virtual long read_some(char* buffer, std::size_t size) = 0;

private:
    static constexpr Clock::rep NOT_READING = std::numeric_limits<Clock::rep>::min();
    std::atomic<Clock::rep> reading_since_{NOT_READING};
};

// For the readers of a child whose tree has ended: waits, with `lock` held on the mutex
// that `changed` goes with, until `done()` or `until`, and answers `done()`. Meanwhile
// each of `pipes` whose read has waited `idle` (> 0) with nothing arriving, counted from
// this call, is cancelled: only something outside the tree can still write to it. A
// reader busy with what it read, however long, or still finding bytes is never cut
// short, so what the tree wrote is read whole. A cancel that a read may have missed
// (Windows: one that came just before the read began) is given again after `idle`.
bool finish_reading(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                    const std::function<bool()>& done, const std::vector<std::shared_ptr<Pipe>>& pipes,
                    std::chrono::milliseconds idle, Pipe::Clock::time_point until = Pipe::Clock::time_point::max());

// The start of a program unless its caller gives another bound.
inline constexpr std::chrono::milliseconds DEFAULT_START_LIMIT{30000};

enum class StdinMode {
    Inherit,  // the child shares the program's own standard input
    Null,     // the null device: a read sees the end of input at once
};

struct SpawnSpec {
    std::string program;            // used unchanged: no trimming, no shell
    std::vector<std::string> args;  // each element is exactly one argument
    // Working directory; std::nullopt or the empty text: the program's own current directory.
    std::optional<std::string> cwd;
    StdinMode stdin_mode = StdinMode::Inherit;
    // Start as the root of a tree that `end_tree` can end as a whole (POSIX: own process
    // group, and the root keeps the orphans of its descendants below it; Windows: a job
    // object). Off for short helper programs.
    bool own_tree = false;
    // Variables set in the child's environment on top of the program's own (a value given
    // here replaces the program's): how secrets reach a child without its argument list.
    std::vector<std::pair<std::string, std::string>> env;
    // How long the start may wait for the program's exec to finish (Linux: a program on a
    // file system that does not answer never finishes it). Past it the child is ended and
    // the start fails with a text that says so. The wait happens on the calling thread
    // only: other starts go on meanwhile.
    std::chrono::milliseconds start_limit = DEFAULT_START_LIMIT;
};

class Process {
public:
    virtual ~Process() = default;
    virtual std::uint32_t pid() const = 0;
    // The two pipes; each can be taken once (nullptr afterwards).
    virtual std::unique_ptr<Pipe> take_stdout() = 0;
    virtual std::unique_ptr<Pipe> take_stderr() = 0;
    // Blocks until the process has ended and answers how. Safe to call again: it answers
    // the same status. Only one thread may wait at a time. The process's id stays
    // reserved for this object until it is destroyed (POSIX: the ended child is reaped by
    // the destructor; Windows: the process handle is closed there), so end_tree never
    // reaches an unrelated process that took over the id.
    virtual ExitStatus wait() = 0;
    // Ends the process and everything it started, also once the process itself has ended
    // (what it left behind). Linux: one SIGTERM to every process of the tree (its group,
    // its descendants, those that carry the tree's mark: see linux/proc_tree.hpp), up to
    // `grace` for them to end, then SIGKILL to all that are left. Windows: Ctrl+C to its
    // console, up to `grace` for its exit, then the job is ended, or `taskkill /pid N /T /F`
    // (with a bound) when the process is in no job. Returns once the tree has gone or been
    // killed; it does not reap (use wait()).
    virtual void end_tree(std::chrono::milliseconds grace) = 0;
    // True once the process has ended (non-blocking; may be called while another thread
    // is in wait()).
    virtual bool has_exited() = 0;
};

struct SpawnResult {
    std::unique_ptr<Process> process;  // null on failure
    std::string error;                 // the platform's text for the failure
};

// Starts a program with standard output and standard error on new pipes. The child gets
// its three standard streams and no other descriptor or handle of the program, and never
// outlives the program, however it ends (POSIX: it is killed when the program dies;
// Windows: its job is killed when the program's handle to it closes).
SpawnResult spawn(const SpawnSpec& spec);

// For the end of the program: kills every tree that spawn started and that may still be
// alive (with `own_tree`), with all their descendants.
void end_every_tree();

// The most a short program's run keeps of its output unless told otherwise.
inline constexpr std::size_t RUN_OUTPUT_CAP = 4u << 20;

// The whole run of a short program, in a tree of its own (`own_tree` need not be set):
// both pipes read to their end at the same time, then the exit awaited. A run still going
// after `limit` (its start included) has its tree ended, and so has one whose two streams
// together pass `max_output` bytes (what it wrote is then dropped). A run that ended by
// itself has what it left behind ended too, and what the run wrote is read whole; a pipe
// that something outside its tree holds open is cancelled once its read waits with
// nothing arriving (see finish_reading), and every pipe is at `limit`. Once the call
// answers, nothing of the run is alive and none of its pipes or reading threads remains.
struct RunOutput {
    bool started = false;
    std::string error;        // why it could not start
    bool timed_out = false;   // ended by us after `limit`
    bool overflowed = false;  // ended by us once its output passed `max_output`
    ExitStatus status;
    std::string out;  // raw bytes of standard output
    std::string err;  // raw bytes of standard error
};
RunOutput run_to_end(const SpawnSpec& spec, std::chrono::milliseconds limit, std::size_t max_output = RUN_OUTPUT_CAP);

}  // namespace orvane::platform
