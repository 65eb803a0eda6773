// Child processes on POSIX systems: posix_spawn with pipes that are closed on exec, so
// that no descriptor of one child leaks into another.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/process.hpp"

extern char** environ;

namespace orvane::platform {
namespace {

// strerror_r comes in two shapes (GNU answers a pointer, XSI an int).
[[maybe_unused]] const char* pick_message(int result, const char* buffer) {
    // The XSI form answers 0 and fills the buffer on success; any other answer gives a fixed text.
    return result == 0 ? buffer : "Unknown error";
}
// The GNU form answers the message itself, which need not lie in the buffer.
[[maybe_unused]] const char* pick_message(const char* result, const char*) { return result; }

std::string os_error_text(int error) {
    char buffer[256] = {0};
    // Overload resolution on the type strerror_r returns picks the form; the text reads like "No
    // such file or directory (os error 2)".
    const char* message = pick_message(strerror_r(error, buffer, sizeof buffer), buffer);
    return std::string(message) + " (os error " + std::to_string(error) + ")";
}

// Keeps a pipe end away from the three standard descriptors, so that placing the
// pipes on 1 and 2 in the child can never overwrite one with the other.
int above_standard(int fd) {
    if (fd > 2) return fd;
    // The lowest free descriptor of 3 or above, marked close-on-exec; the original is closed
    // either way, with fcntl's errno kept across close(), and -1 comes back on failure.
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    const int saved = errno;
    close(fd);
    errno = saved;
    return moved;
}

bool make_pipe(int ends[2]) {
    // Close-on-exec keeps these ends out of every child; the dup2 onto 1 and 2 in spawn gives its
    // own child copies without that flag.
    if (pipe2(ends, O_CLOEXEC) != 0) return false;
    ends[0] = above_standard(ends[0]);
    ends[1] = above_standard(ends[1]);
    // On failure whichever end survived is closed and errno restored, so the caller reports the
    // first error.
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
    explicit PosixPipe(int fd) : fd_(fd) {}
    ~PosixPipe() override { close(fd_); }
    PosixPipe(const PosixPipe&) = delete;
    PosixPipe& operator=(const PosixPipe&) = delete;

    long read(char* buffer, std::size_t size) override {
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, size);
            // A read interrupted by a signal is retried; 0 is the end of stream and -1 any other
            // error.
            if (n >= 0) return static_cast<long>(n);
            if (errno != EINTR) return -1;
        }
    }

private:
    int fd_;
};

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
        : pid_(pid), group_(group),
          out_(std::make_unique<PosixPipe>(out_fd)), err_(std::make_unique<PosixPipe>(err_fd)) {}

    // Reaps an ended child; one still running is left alone.
    ~PosixProcess() override {
        int raw = 0;
        while (waitpid(pid_, &raw, WNOHANG) < 0 && errno == EINTR) {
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
            // The mutex is not held across this blocking wait, so has_exited can run meanwhile.
            rc = waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT);
        } while (rc < 0 && errno == EINTR);
        std::lock_guard lock(mutex_);
        // has_exited may have recorded the status first; the first record stands, so every call
        // answers the same.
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
        // With WNOHANG and no change, waitid succeeds and leaves si_pid at 0, which the test below
        // tells apart from an exit.
        info.si_pid = 0;
        int rc;
        do {
            rc = waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
        } while (rc < 0 && errno == EINTR);
        // ECHILD: the child is gone elsewhere and counts as ended, though no status is recorded.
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
        // A negative id signals the whole process group, whose id equals the child's pid because
        // spawn asked for group 0.
        const pid_t target = group_ ? -pid_ : pid_;
        kill(target, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + grace;
        // The polls back off 1, 2, 4, 8, 16, then 20 ms each.
        auto pause = std::chrono::milliseconds(1);
        while (!has_exited() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::milliseconds(20));
        }
        // The group may hold members that outlived the leader: they go too.
        if (group_ || !has_exited()) kill(target, SIGKILL);
    }

private:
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
    // Absolute paths and bare names, which posix_spawnp looks up on PATH, pass unchanged;
    // "bin/tool" with a program directory of /home/a becomes /home/a/bin/tool.
    if (program.empty() || program.front() == '/' || program.find('/') == std::string::npos) return program;
    if (!spec.cwd || spec.cwd->empty()) return program;
    char buffer[4096];
    if (!getcwd(buffer, sizeof buffer)) return program;
    std::string path = buffer;
    if (path.empty() || path.back() != '/') path += '/';
    return path + program;
}

}  // namespace

SpawnResult spawn(const SpawnSpec& spec) {
    SpawnResult result;
    // A program text with an embedded NUL cannot pass through c_str() intact, so it is refused
    // with EINVAL.
    if (spec.program.find('\0') != std::string::npos) {
        result.error = os_error_text(EINVAL);
        return result;
    }
    int out[2];
    int err[2];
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

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both write ends are above 2, so the first dup2 cannot overwrite the err end before the
    // second copies it.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    if (spec.stdin_mode == StdinMode::Null) posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The change of directory happens in the child before exec; addchdir_np is a non-portable
    // extension.
    if (spec.cwd && !spec.cwd->empty()) posix_spawn_file_actions_addchdir_np(&actions, spec.cwd->c_str());

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The child starts with no blocked signals, and the listed ones go back to their default
    // action, so a SIGPIPE the program ignores is not ignored in the child.
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (spec.own_tree) {
        flags |= POSIX_SPAWN_SETPGROUP;
        // Group 0 makes the child's own pid its group id, the target end_tree signals.
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    posix_spawnattr_setflags(&attributes, flags);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGCHLD, SIGUSR1, SIGUSR2, SIGTSTP, SIGTTIN, SIGTTOU})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);

    const std::string program = program_path(spec);
    std::vector<std::string> texts;
    texts.reserve(spec.args.size() + 1);
    // argv[0] is the program text as given, while the path spawned may carry the prefix from
    // program_path.
    texts.push_back(spec.program);
    for (const auto& arg : spec.args) texts.push_back(arg);
    std::vector<char*> argv;
    argv.reserve(texts.size() + 1);
    for (auto& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    int rc = EINVAL;
    bool has_nul = false;
    // An argument with an embedded NUL skips the spawn, and rc stays EINVAL.
    for (const auto& arg : spec.args) has_nul = has_nul || arg.find('\0') != std::string::npos;
    if (!has_nul) rc = posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);

    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copies of the write ends are closed, so the reads see end of stream once the
    // child and everything that inherited them close theirs.
    close(out[1]);
    close(err[1]);
    if (rc != 0) {
        close(out[0]);
        close(err[0]);
        // posix_spawn answers the error number itself rather than setting errno.
        result.error = os_error_text(rc);
        return result;
    }
    result.process = std::make_unique<PosixProcess>(pid, spec.own_tree, out[0], err[0]);
    return result;
}

}  // namespace orvane::platform
