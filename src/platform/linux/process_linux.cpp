// Child processes on POSIX systems. The child is made with fork and set up before exec
// with system calls only: its own process group, the kill signal for when the program
// dies, the pipes on 1 and 2, every other descriptor closed. The fork happens on one
// thread that lives as long as the program, since the parent-death signal fires when the
// thread that forked ends, not the process.

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "platform/process.hpp"

extern char** environ;

namespace orvane::platform {
namespace {

// strerror_r comes in two shapes (GNU answers a pointer, XSI an int).
[[maybe_unused]] const char* pick_message(int result, const char* buffer) {
    return result == 0 ? buffer : "Unknown error";
}
[[maybe_unused]] const char* pick_message(const char* result, const char*) { return result; }

std::string os_error_text(int error) {
    char buffer[256] = {0};
    const char* message = pick_message(strerror_r(error, buffer, sizeof buffer), buffer);
    return std::string(message) + " (os error " + std::to_string(error) + ")";
}

// Keeps a pipe end away from the three standard descriptors, so that placing the
// pipes on 1 and 2 in the child can never overwrite one with the other.
int above_standard(int fd) {
    if (fd > 2) return fd;
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    const int saved = errno;
    close(fd);
    errno = saved;
    return moved;
}

bool make_pipe(int ends[2]) {
    if (pipe2(ends, O_CLOEXEC) != 0) return false;
    ends[0] = above_standard(ends[0]);
    ends[1] = above_standard(ends[1]);
    if (ends[0] < 0 || ends[1] < 0) {
        const int saved = errno;
        if (ends[0] >= 0) close(ends[0]);
        if (ends[1] >= 0) close(ends[1]);
        errno = saved;
        return false;
    }
    return true;
}

class PosixPipe final : public Pipe {
public:
    explicit PosixPipe(int fd) : fd_(fd), cancel_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~PosixPipe() override {
        close(fd_);
        if (cancel_ >= 0) close(cancel_);
    }
    PosixPipe(const PosixPipe&) = delete;
    PosixPipe& operator=(const PosixPipe&) = delete;

    long read(char* buffer, std::size_t size) override {
        for (;;) {
            if (cancel_ >= 0) {
                pollfd ends[2] = {{fd_, POLLIN, 0}, {cancel_, POLLIN, 0}};
                const int ready = poll(ends, 2, -1);
                if (ready < 0) {
                    if (errno == EINTR) continue;
                    return -1;
                }
                if (ends[1].revents != 0) return 0;
            }
            const ssize_t n = ::read(fd_, buffer, size);
            if (n >= 0) return static_cast<long>(n);
            if (errno != EINTR) return -1;
        }
    }

    void cancel() override {
        if (cancel_ < 0) return;
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(cancel_, &one, sizeof one);
    }

private:
    int fd_;
    int cancel_;  // readable once cancelled; -1 when no eventfd could be made
};

// One process as /proc shows it: its parent, and its start time (which tells it apart
// from a later process that took over its id).
struct ProcEntry {
    pid_t pid = 0;
    pid_t parent = 0;
    unsigned long long started = 0;
    bool zombie = false;
};

bool read_proc_entry(pid_t pid, ProcEntry& entry) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    std::ifstream file(path);
    std::string text;
    if (!std::getline(file, text)) return false;
    // "pid (name) state ppid ..." where the name may hold spaces and parentheses.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return false;
    std::istringstream rest(text.substr(close + 1));
    std::string state;
    long long parent = 0;
    rest >> state >> parent;
    // Fields 5 to 21, then the start time (field 22).
    std::string skip;
    for (int field = 5; field <= 21; ++field) rest >> skip;
    unsigned long long started = 0;
    rest >> started;
    if (!rest) return false;
    entry.pid = pid;
    entry.parent = static_cast<pid_t>(parent);
    entry.started = started;
    entry.zombie = state == "Z" || state == "X";
    return true;
}

std::vector<ProcEntry> all_processes() {
    std::vector<ProcEntry> entries;
    DIR* folder = opendir("/proc");
    if (!folder) return entries;
    while (const dirent* item = readdir(folder)) {
        char* end = nullptr;
        const long pid = std::strtol(item->d_name, &end, 10);
        if (pid <= 0 || *end != '\0') continue;
        ProcEntry entry;
        if (read_proc_entry(static_cast<pid_t>(pid), entry)) entries.push_back(entry);
    }
    closedir(folder);
    return entries;
}

// The living members of a tree: `known` (id and start time) grows by every process whose
// parent is a known member. A member that ended, or whose id now names another process,
// is dropped.
void grow_tree(std::map<pid_t, unsigned long long>& known) {
    const std::vector<ProcEntry> entries = all_processes();
    std::map<pid_t, const ProcEntry*> by_pid;
    for (const ProcEntry& entry : entries) by_pid[entry.pid] = &entry;
    for (auto it = known.begin(); it != known.end();) {
        const auto found = by_pid.find(it->first);
        if (found == by_pid.end() || found->second->started != it->second || found->second->zombie)
            it = known.erase(it);
        else
            ++it;
    }
    for (bool grew = true; grew;) {
        grew = false;
        for (const ProcEntry& entry : entries) {
            if (entry.zombie || known.count(entry.pid) || !known.count(entry.parent)) continue;
            known.emplace(entry.pid, entry.started);
            grew = true;
        }
    }
}

void signal_tree(pid_t group, const std::map<pid_t, unsigned long long>& members, int signal) {
    if (group > 0) kill(-group, signal);
    for (const auto& [pid, started] : members) {
        ProcEntry now;
        // Only a process that is still the one seen: never one that took over its id.
        if (read_proc_entry(pid, now) && now.started == started) kill(pid, signal);
    }
}

// The trees started with `own_tree` whose root has not been reaped yet: ended as a whole
// when the program ends.
struct TreeRegistry {
    std::mutex mutex;
    std::map<pid_t, unsigned long long> roots;
};
TreeRegistry& tree_registry() {
    static TreeRegistry* registry = new TreeRegistry;  // never destroyed: used at exit
    return *registry;
}

ExitStatus status_of(const siginfo_t& info) {
    ExitStatus status;
    if (info.si_code == CLD_EXITED) {
        status.exited = true;
        status.code = info.si_status;
    } else {
        status.signal = info.si_status;
    }
    return status;
}

class PosixProcess final : public Process {
public:
    PosixProcess(pid_t pid, bool group, int out_fd, int err_fd)
        : pid_(pid),
          group_(group),
          out_(std::make_unique<PosixPipe>(out_fd)),
          err_(std::make_unique<PosixPipe>(err_fd)) {}

    // Reaps an ended child; one still running is left alone.
    ~PosixProcess() override {
        int raw = 0;
        pid_t rc;
        while ((rc = waitpid(pid_, &raw, WNOHANG)) < 0 && errno == EINTR) {}
        if (group_ && rc == pid_) {
            std::lock_guard lock(tree_registry().mutex);
            tree_registry().roots.erase(pid_);
        }
    }

    std::uint32_t pid() const override { return static_cast<std::uint32_t>(pid_); }
    std::unique_ptr<Pipe> take_stdout() override { return std::move(out_); }
    std::unique_ptr<Pipe> take_stderr() override { return std::move(err_); }

    // Observes the exit without reaping (WNOWAIT): the zombie keeps the id and the group
    // id reserved until the destructor, so end_tree stays safe until then.
    ExitStatus wait() override {
        {
            std::lock_guard lock(mutex_);
            if (seen_) return status_;
        }
        siginfo_t info{};
        int rc;
        do {
            rc = waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT);
        } while (rc < 0 && errno == EINTR);
        std::lock_guard lock(mutex_);
        if (!seen_) {
            seen_ = true;
            // ECHILD: someone else reaped it; its status is lost.
            status_ = rc == 0 ? status_of(info) : ExitStatus{};
        }
        return status_;
    }

    bool has_exited() override {
        {
            std::lock_guard lock(mutex_);
            if (seen_) return true;
        }
        siginfo_t info{};
        info.si_pid = 0;
        int rc;
        do {
            rc = waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
        } while (rc < 0 && errno == EINTR);
        if (rc < 0) return errno == ECHILD;
        if (info.si_pid != pid_) return false;
        std::lock_guard lock(mutex_);
        if (!seen_) {
            seen_ = true;
            status_ = status_of(info);
        }
        return true;
    }

    void end_tree(std::chrono::milliseconds grace) override {
        if (!group_) {
            kill(pid_, SIGTERM);
            wait_for_exit(grace);
            if (!has_exited()) kill(pid_, SIGKILL);
            return;
        }
        // The tree as seen before anything ends: a descendant that left the group is known
        // by its id while it still hangs below the root (the root keeps its orphans).
        std::map<pid_t, unsigned long long> members;
        ProcEntry root;
        if (read_proc_entry(pid_, root) && !root.zombie) members.emplace(pid_, root.started);
        grow_tree(members);
        signal_tree(pid_, members, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + grace;
        auto pause = std::chrono::milliseconds(1);
        while (std::chrono::steady_clock::now() < deadline) {
            grow_tree(members);  // what they start meanwhile is a member too
            if (members.empty()) break;
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::milliseconds(20));
        }
        kill_tree(pid_, members);
    }

    // SIGKILL to the group and every known member until none is alive.
    static void kill_tree(pid_t group, std::map<pid_t, unsigned long long>& members) {
        for (int round = 0; round < 100; ++round) {
            grow_tree(members);
            signal_tree(group, members, SIGKILL);
            if (members.empty()) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

private:
    void wait_for_exit(std::chrono::milliseconds grace) {
        const auto deadline = std::chrono::steady_clock::now() + grace;
        auto pause = std::chrono::milliseconds(1);
        while (!has_exited() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::milliseconds(20));
        }
    }

    const pid_t pid_;
    const bool group_;
    std::unique_ptr<Pipe> out_;
    std::unique_ptr<Pipe> err_;
    std::mutex mutex_;
    bool seen_ = false;
    ExitStatus status_;
};

// A relative path naming a folder is taken from the program's own current directory,
// not from the child's working directory.
std::string program_path(const SpawnSpec& spec) {
    const std::string& program = spec.program;
    if (program.empty() || program.front() == '/' || program.find('/') == std::string::npos) return program;
    if (!spec.cwd || spec.cwd->empty()) return program;
    char buffer[4096];
    if (!getcwd(buffer, sizeof buffer)) return program;
    std::string path = buffer;
    if (path.empty() || path.back() != '/') path += '/';
    return path + program;
}

// The program's candidate paths in the order exec tries them: the path itself when it
// names a folder, otherwise each folder of PATH (the system's default list when unset).
std::vector<std::string> exec_candidates(const SpawnSpec& spec) {
    const std::string program = program_path(spec);
    if (program.find('/') != std::string::npos || program.empty()) return {program};
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "/bin:/usr/bin";
    std::vector<std::string> candidates;
    std::size_t from = 0;
    for (;;) {
        const std::size_t colon = folders.find(':', from);
        const std::string folder = folders.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
        candidates.push_back(folder.empty() ? program : folder + (folder.back() == '/' ? "" : "/") + program);
        if (colon == std::string::npos) break;
        from = colon + 1;
    }
    return candidates;
}

// The child's environment: the program's own, with `spec.env` laid over it.
std::vector<std::string> child_environment(const SpawnSpec& spec) {
    std::vector<std::string> entries;
    for (char** at = environ; at && *at; ++at) {
        const std::string entry = *at;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& [key, value] : spec.env) replaced = replaced || key == name;
        if (!replaced) entries.push_back(entry);
    }
    for (const auto& [key, value] : spec.env) entries.push_back(key + "=" + value);
    return entries;
}

void close_from(int lowest) {
#ifdef SYS_close_range
    if (syscall(SYS_close_range, static_cast<unsigned>(lowest), ~0u, 0u) == 0) return;
#endif
    rlimit limit{};
    const long highest = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                             ? static_cast<long>(limit.rlim_cur)
                             : 65536;
    for (long fd = lowest; fd < highest; ++fd) close(static_cast<int>(fd));
}

// Everything the child needs, made before the fork: after it only system calls run.
struct ChildPlan {
    std::vector<std::string> candidates;
    std::vector<char*> argv;
    std::vector<char*> envp;
    const char* cwd = nullptr;
    bool null_stdin = false;
    bool own_tree = false;
    int out = -1;
    int err = -1;
    int report = -1;  // the write end of the pipe that carries exec's errno
    pid_t parent = 0;
};

[[noreturn]] void child_fail(int report, int error) {
    [[maybe_unused]] const ssize_t written = write(report, &error, sizeof error);
    _exit(127);
}

[[noreturn]] void run_child(const ChildPlan& plan) {
    // Handlers of the program must never run here; exec would reset them anyway.
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction action {};
        if (sigaction(signal, nullptr, &action) != 0) continue;
        const bool ignored = action.sa_handler == SIG_IGN && !(action.sa_flags & SA_SIGINFO);
        if (ignored && signal != SIGPIPE && signal != SIGHUP && signal != SIGINT && signal != SIGQUIT &&
            signal != SIGTERM && signal != SIGCHLD && signal != SIGUSR1 && signal != SIGUSR2 && signal != SIGTSTP &&
            signal != SIGTTIN && signal != SIGTTOU)
            continue;
        action = {};
        action.sa_handler = SIG_DFL;
        sigaction(signal, &action, nullptr);
    }
    if (plan.own_tree && setpgid(0, 0) != 0) child_fail(plan.report, errno);
    // Killed when the program dies, however it dies; it may have died already.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) child_fail(plan.report, errno);
    if (getppid() != plan.parent) _exit(127);
    // The root of a tree keeps the orphans of its descendants, so that ending the tree
    // finds them even after they left its group.
    if (plan.own_tree) prctl(PR_SET_CHILD_SUBREAPER, 1);

    if (plan.null_stdin) {
        const int null = open("/dev/null", O_RDONLY);
        if (null < 0) child_fail(plan.report, errno);
        if (null != 0) {
            if (dup2(null, 0) < 0) child_fail(plan.report, errno);
            close(null);
        }
    }
    if (dup2(plan.out, 1) < 0 || dup2(plan.err, 2) < 0) child_fail(plan.report, errno);
    int report = plan.report;
    if (report != 3) {
        if (dup2(report, 3) < 0) child_fail(report, errno);
        report = 3;
    }
    fcntl(report, F_SETFD, FD_CLOEXEC);
    // The three standard streams and nothing else of the program's.
    close_from(4);
    if (plan.cwd && chdir(plan.cwd) != 0) child_fail(report, errno);

    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    int error = ENOENT;
    bool denied = false;
    for (const std::string& candidate : plan.candidates) {
        execve(candidate.c_str(), plan.argv.data(), plan.envp.data());
        error = errno;
        if (error == EACCES)
            denied = true;
        else if (error != ENOENT && error != ENOTDIR && error != ESTALE && error != ENODEV && error != ETIMEDOUT)
            break;
    }
    child_fail(report, denied && (error == ENOENT || error == ENOTDIR) ? EACCES : error);
}

// Forks and sets up the child; answers its id, or -1 with the error.
pid_t fork_child(const ChildPlan& plan, int report_read, int& error) {
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t pid = fork();
    if (pid == 0) run_child(plan);
    const int fork_error = errno;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    close(plan.report);
    if (pid < 0) {
        close(report_read);
        error = fork_error;
        return -1;
    }
    int reported = 0;
    ssize_t n;
    do {
        n = read(report_read, &reported, sizeof reported);
    } while (n < 0 && errno == EINTR);
    close(report_read);
    if (n == static_cast<ssize_t>(sizeof reported)) {
        // The child could not exec: it has ended (or is about to) and is reaped here.
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
        error = reported;
        return -1;
    }
    return pid;
}

// The one thread that forks: it lives as long as the program.
class Forker {
public:
    static Forker& instance() {
        static Forker* forker = new Forker;  // never destroyed: children die with its thread
        return *forker;
    }

    // Runs `job` on the forking thread and waits for it; false when that thread could not
    // be made (the job then runs here).
    void run(const std::function<void()>& job) {
        std::unique_lock lock(mutex_);
        if (!started_) {
            started_ = true;
            try {
                std::thread([this] { serve(); }).detach();
                alive_ = true;
            } catch (const std::system_error&) {
                alive_ = false;
            }
        }
        if (!alive_) {
            lock.unlock();
            job();
            return;
        }
        bool done = false;
        jobs_.push_back([&] {
            job();
            std::lock_guard guard(mutex_);
            done = true;
            finished_.notify_all();
        });
        work_.notify_one();
        finished_.wait(lock, [&] { return done; });
    }

private:
    void serve() {
        std::unique_lock lock(mutex_);
        for (;;) {
            work_.wait(lock, [&] { return !jobs_.empty(); });
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable finished_;
    std::deque<std::function<void()>> jobs_;
    bool started_ = false;
    bool alive_ = false;
};

}  // namespace

SpawnResult spawn(const SpawnSpec& spec) {
    SpawnResult result;
    bool has_nul = spec.program.find('\0') != std::string::npos;
    for (const auto& arg : spec.args) has_nul = has_nul || arg.find('\0') != std::string::npos;
    for (const auto& [key, value] : spec.env)
        has_nul = has_nul || key.empty() || key.find_first_of(std::string("=\0", 2)) != std::string::npos ||
                  value.find('\0') != std::string::npos;
    if (has_nul) {
        result.error = os_error_text(EINVAL);
        return result;
    }
    int out[2];
    int err[2];
    int report[2];
    if (!make_pipe(out)) {
        result.error = os_error_text(errno);
        return result;
    }
    if (!make_pipe(err)) {
        result.error = os_error_text(errno);
        close(out[0]);
        close(out[1]);
        return result;
    }
    if (!make_pipe(report)) {
        result.error = os_error_text(errno);
        for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
        return result;
    }

    ChildPlan plan;
    plan.candidates = exec_candidates(spec);
    std::vector<std::string> texts;
    texts.reserve(spec.args.size() + 1);
    texts.push_back(spec.program);
    for (const auto& arg : spec.args) texts.push_back(arg);
    for (auto& text : texts) plan.argv.push_back(text.data());
    plan.argv.push_back(nullptr);
    std::vector<std::string> environment = child_environment(spec);
    for (auto& entry : environment) plan.envp.push_back(entry.data());
    plan.envp.push_back(nullptr);
    if (spec.cwd && !spec.cwd->empty()) plan.cwd = spec.cwd->c_str();
    plan.null_stdin = spec.stdin_mode == StdinMode::Null;
    plan.own_tree = spec.own_tree;
    plan.out = out[1];
    plan.err = err[1];
    plan.report = report[1];
    plan.parent = getpid();

    pid_t pid = -1;
    int error = 0;
    Forker::instance().run([&] {
        pid = fork_child(plan, report[0], error);
        if (pid > 0 && spec.own_tree) {
            // Recorded before anyone can reap it, so end_every_tree sees every live tree.
            ProcEntry entry;
            const unsigned long long started = read_proc_entry(pid, entry) ? entry.started : 0;
            std::lock_guard lock(tree_registry().mutex);
            tree_registry().roots[pid] = started;
        }
    });
    close(out[1]);
    close(err[1]);
    if (pid < 0) {
        close(out[0]);
        close(err[0]);
        result.error = os_error_text(error);
        return result;
    }
    result.process = std::make_unique<PosixProcess>(pid, spec.own_tree, out[0], err[0]);
    return result;
}

void end_every_tree() {
    std::map<pid_t, unsigned long long> roots;
    {
        std::lock_guard lock(tree_registry().mutex);
        roots = tree_registry().roots;
    }
    for (const auto& [pid, started] : roots) {
        std::map<pid_t, unsigned long long> members;
        ProcEntry now;
        if (read_proc_entry(pid, now) && now.started == started && !now.zombie) members.emplace(pid, started);
        grow_tree(members);
        for (int round = 0; round < 100; ++round) {
            grow_tree(members);
            // The group too: the root may be a zombie not yet reaped, its group still alive.
            signal_tree(pid, members, SIGKILL);
            if (members.empty()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

}  // namespace orvane::platform
