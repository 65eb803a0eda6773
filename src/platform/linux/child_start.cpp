// Making a child on Linux (see child_start.hpp): the plan, the forking thread, the set-up
// between fork and exec, and the wait for the exec with the texts of what went wrong.

#include "platform/linux/child_start.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/linux/proc_tree.hpp"
#include "platform/start_errors.hpp"

extern char** environ;

namespace orvane::platform::procfs {

namespace {

// What a child that could not exec writes into the report pipe, in one write.
enum class Stage : int { Setup, Folder, Exec };
struct Report {
    int error = 0;
    Stage stage = Stage::Setup;
};

// strerror_r comes in two shapes (GNU answers a pointer, XSI an int).
[[maybe_unused]] const char* pick_message(int result, const char* buffer) {
    return result == 0 ? buffer : "Unknown error";
}
[[maybe_unused]] const char* pick_message(const char* result, const char*) { return result; }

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

// The child's environment: the program's own, with `spec.env` (and the tree's mark) laid
// over it.
std::vector<std::string> child_environment(const SpawnSpec& spec, const std::string& mark) {
    std::vector<std::pair<std::string, std::string>> over = spec.env;
    if (!mark.empty()) over.emplace_back(TREE_MARK_VARIABLE, mark);
    std::vector<std::string> entries;
    for (char** at = environ; at && *at; ++at) {
        const std::string entry = *at;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& [key, value] : over) replaced = replaced || key == name;
        if (!replaced) entries.push_back(entry);
    }
    for (const auto& [key, value] : over) entries.push_back(key + "=" + value);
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

[[noreturn]] void child_fail(int report, Stage stage, int error) {
    const Report text{error, stage};
    [[maybe_unused]] const ssize_t written = write(report, &text, sizeof text);
    _exit(127);
}

// The signals whose disposition a program sets for its own sake and that would change
// how the child behaves if they stayed ignored after exec (ignored dispositions survive
// it): a server that ignores SIGTERM cannot be asked to stop, one that ignores SIGPIPE or
// SIGCHLD does not see its sockets and children as it expects.
bool reset_even_if_ignored(int signal) {
    switch (signal) {
    case SIGPIPE:
    case SIGHUP:
    case SIGINT:
    case SIGQUIT:
    case SIGTERM:
    case SIGCHLD:
    case SIGUSR1:
    case SIGUSR2:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU: return true;
    default: return false;
    }
}

[[noreturn]] void run_child(const ChildPlan& plan) {
    // Until exec the child is a copy of the program, and a handler of the program's must
    // never run in it: it would act on the program's state from the wrong process (the
    // end-request handler would write into the program's own wake pipe and end the
    // program). So every handled signal goes back to its default now; exec would reset
    // them anyway, but only later. An ignored signal stays ignored, as a shell passes it
    // on, unless the program ignores it for its own sake (reset_even_if_ignored).
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction action {};
        if (sigaction(signal, nullptr, &action) != 0) continue;
        const bool ignored = action.sa_handler == SIG_IGN && !(action.sa_flags & SA_SIGINFO);
        if (ignored && !reset_even_if_ignored(signal)) continue;
        action = {};
        action.sa_handler = SIG_DFL;
        sigaction(signal, &action, nullptr);
    }
    if (plan.gate >= 0) {
        char byte = 0;
        while (read(plan.gate, &byte, 1) < 0 && errno == EINTR) {}
    }
    if (plan.own_tree && setpgid(0, 0) != 0) child_fail(plan.report, Stage::Setup, errno);
    // Killed when the program dies, however it dies; it may have died already.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) child_fail(plan.report, Stage::Setup, errno);
    if (getppid() != plan.parent) _exit(127);
    // The root of a tree keeps the orphans of its descendants, so that ending the tree
    // finds them even after they left its group.
    if (plan.own_tree) prctl(PR_SET_CHILD_SUBREAPER, 1);

    if (plan.null_stdin) {
        const int null = open("/dev/null", O_RDONLY);
        if (null < 0) child_fail(plan.report, Stage::Setup, errno);
        if (null != 0) {
            if (dup2(null, 0) < 0) child_fail(plan.report, Stage::Setup, errno);
            close(null);
        }
    }
    if (dup2(plan.out, 1) < 0 || dup2(plan.err, 2) < 0) child_fail(plan.report, Stage::Setup, errno);
    int report = plan.report;
    if (report != 3) {
        if (dup2(report, 3) < 0) child_fail(report, Stage::Setup, errno);
        report = 3;
    }
    fcntl(report, F_SETFD, FD_CLOEXEC);
    // The three standard streams and nothing else of the program's.
    close_from(4);
    if (plan.cwd && chdir(plan.cwd) != 0) child_fail(report, Stage::Folder, errno);

    // The fork happened with every signal blocked (see fork_child); the program runs
    // with none blocked.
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
    child_fail(report, Stage::Exec, denied && (error == ENOENT || error == ENOTDIR) ? EACCES : error);
}

// The one thread that forks: it lives as long as the program, since the parent-death
// signal fires when the thread that forked ends, not the process. It only forks, which
// never waits for a file system.
class Forker {
public:
    static Forker& instance() {
        static Forker* forker = new Forker;  // never destroyed: children die with its thread
        return *forker;
    }

    // Runs `job` on the forking thread and waits for it. False, with the reason, when that
    // thread cannot be made (a later call tries again): forking here instead would tie the
    // child's life to this thread, which may end at any time.
    bool run(const std::function<void()>& job, std::string& error) {
        std::unique_lock lock(mutex_);
        if (!started_) {
            try {
                std::thread([this] { serve(); }).detach();
                started_ = true;
            } catch (const std::system_error& failure) {
                error = failure.what();
                return false;
            }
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
        return true;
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
};

// The first `size` bytes of a file; empty when it cannot be read.
std::string file_head(const std::string& path, std::size_t size) {
    std::string head(size, '\0');
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    const ssize_t got = pread(fd, head.data(), size, 0);
    close(fd);
    head.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return head;
}

// The interpreter a script names on its first line ("#!/bin/sh -e" gives "/bin/sh").
std::optional<std::string> script_interpreter(const std::string& head) {
    if (head.rfind("#!", 0) != 0) return std::nullopt;
    std::size_t from = head.find_first_not_of(" \t", 2);
    if (from == std::string::npos) return std::nullopt;
    const std::size_t end = head.find_first_of(" \t\r\n", from);
    return head.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

template <class T>
T read_at(const std::string& bytes, std::size_t at) {
    T value{};
    if (at + sizeof value <= bytes.size()) std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// The program loader an ELF executable names (PT_INTERP), for the byte order this
// machine has.
std::optional<std::string> elf_loader(const std::string& path, const std::string& head) {
    if (head.size() < 64 || head.compare(0, 4,
                                         "\x7f"
                                         "ELF") != 0)
        return std::nullopt;
    const bool wide = head[4] == 2;  // ELFCLASS64
    const std::uint64_t table = wide ? read_at<std::uint64_t>(head, 32) : read_at<std::uint32_t>(head, 28);
    const std::uint16_t entry_size = read_at<std::uint16_t>(head, wide ? 54 : 42);
    const std::uint16_t entries = read_at<std::uint16_t>(head, wide ? 56 : 44);
    if (entry_size == 0 || entries == 0 || entries > 256) return std::nullopt;
    const std::string headers = file_head(path, static_cast<std::size_t>(table + std::uint64_t{entry_size} * entries));
    for (std::uint16_t i = 0; i < entries; ++i) {
        const std::size_t at = static_cast<std::size_t>(table) + std::size_t{i} * entry_size;
        if (read_at<std::uint32_t>(headers, at) != 3) continue;  // PT_INTERP
        const std::uint64_t offset = wide ? read_at<std::uint64_t>(headers, at + 8)
                                          : read_at<std::uint32_t>(headers, at + 4);
        const std::uint64_t size = wide ? read_at<std::uint64_t>(headers, at + 32)
                                        : read_at<std::uint32_t>(headers, at + 16);
        if (size == 0 || size > 4096) return std::nullopt;
        std::string loader =
            file_head(path, static_cast<std::size_t>(offset + size)).substr(static_cast<std::size_t>(offset));
        const std::size_t nul = loader.find('\0');
        if (nul != std::string::npos) loader.resize(nul);
        return loader;
    }
    return std::nullopt;
}

bool program_exists(const ChildPlan& plan) {
    for (const std::string& candidate : plan.candidates) {
        struct stat info {};
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return true;
    }
    return false;
}

// The text of an exec that failed: when the program exists but "does not exist", the
// part that is missing is its interpreter or its loader, and the text names it.
std::string exec_error_text(const ChildPlan& plan, int error) {
    if (error == ENOENT) {
        for (const std::string& candidate : plan.candidates) {
            struct stat info {};
            if (stat(candidate.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
            const std::string head = file_head(candidate, 512);
            if (const auto interpreter = script_interpreter(head))
                return interpreter_missing_error(*interpreter, error);
            if (const auto loader = elf_loader(candidate, head)) return loader_missing_error(*loader, error);
            break;
        }
    }
    return os_error_text(error);
}

struct ExecHold {
    std::mutex mutex;
    std::string program;
    int gate = -1;
};
ExecHold& exec_hold() {
    static ExecHold* hold = new ExecHold;
    return *hold;
}

}  // namespace

void hold_exec_for_tests(const std::string& program, int gate) {
    ExecHold& hold = exec_hold();
    std::lock_guard lock(hold.mutex);
    hold.program = program;
    hold.gate = program.empty() ? -1 : gate;
}

std::string os_error_text(int error) {
    char buffer[256] = {0};
    const char* message = pick_message(strerror_r(error, buffer, sizeof buffer), buffer);
    return std::string(message) + " (os error " + std::to_string(error) + ")";
}

void describe_child(const SpawnSpec& spec, const std::string& mark, ChildSetup& setup) {
    ChildPlan& plan = setup.plan;
    plan.candidates = exec_candidates(spec);
    setup.texts.reserve(spec.args.size() + 1);
    setup.texts.push_back(spec.program);
    for (const auto& arg : spec.args) setup.texts.push_back(arg);
    for (auto& text : setup.texts) plan.argv.push_back(text.data());
    plan.argv.push_back(nullptr);
    setup.environment = child_environment(spec, mark);
    for (auto& entry : setup.environment) plan.envp.push_back(entry.data());
    plan.envp.push_back(nullptr);
    if (spec.cwd && !spec.cwd->empty()) plan.cwd = spec.cwd->c_str();
    plan.null_stdin = spec.stdin_mode == StdinMode::Null;
    plan.own_tree = spec.own_tree;
    plan.parent = getpid();
    ExecHold& hold = exec_hold();
    std::lock_guard lock(hold.mutex);
    if (!hold.program.empty() && hold.program == spec.program) plan.gate = hold.gate;
}

Forked fork_child(const ChildPlan& plan, const std::function<void(pid_t)>& on_forked) {
    Forked forked;
    std::string thread_error;
    const bool ran = Forker::instance().run(
        [&] {
            // Every signal blocked across the fork: none may reach the child before its
            // handlers are reset (run_child).
            sigset_t all;
            sigset_t previous;
            sigfillset(&all);
            pthread_sigmask(SIG_SETMASK, &all, &previous);
            const pid_t pid = fork();
            if (pid == 0) run_child(plan);
            const int fork_error = errno;
            pthread_sigmask(SIG_SETMASK, &previous, nullptr);
            if (pid < 0) {
                forked.error = os_error_text(fork_error);
                return;
            }
            forked.pid = pid;
            on_forked(pid);
        },
        thread_error);
    close(plan.report);
    if (!ran) forked.error = std::string(MSG_START_NO_FORKER) + thread_error;
    return forked;
}

ExecOutcome wait_for_exec(int report_read, pid_t pid, const SpawnSpec& spec, const ChildPlan& plan,
                          std::chrono::milliseconds limit) {
    ExecOutcome outcome;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    Report report;
    ssize_t n = -1;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                std::chrono::steady_clock::now());
        pollfd end{report_read, POLLIN, 0};
        const int ready = poll(&end, 1,
                               left.count() > 0 ? static_cast<int>(std::min<long long>(left.count(), 1 << 30)) : 0);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            close(report_read);
            outcome.timed_out = true;
            outcome.error = start_timed_out_error(limit);
            return outcome;
        }
        do {
            n = read(report_read, &report, sizeof report);
        } while (n < 0 && errno == EINTR);
        break;
    }
    close(report_read);
    if (n != static_cast<ssize_t>(sizeof report)) {
        // The end of the pipe without a report: exec closed it (close-on-exec).
        outcome.started = true;
        return outcome;
    }
    // The child could not exec: it has ended (or is about to) and is reaped here.
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
    switch (report.stage) {
    case Stage::Folder:
        // The folder of a program that is not there either is not what is missing first.
        outcome.error = program_exists(plan) ? working_folder_error(spec.cwd.value_or(""), os_error_text(report.error))
                                             : os_error_text(ENOENT);
        break;
    case Stage::Exec: outcome.error = exec_error_text(plan, report.error); break;
    case Stage::Setup: outcome.error = os_error_text(report.error); break;
    }
    return outcome;
}

}  // namespace orvane::platform::procfs
