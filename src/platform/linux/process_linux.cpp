// Child processes on Linux: made by child_start (fork on one forking thread, exec waited
// for by the caller), read through pipes that a reader can cancel, ended as whole trees
// (proc_tree). The program keeps every tree it started in a registry, so that none
// outlives it.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "platform/linux/child_start.hpp"
#include "platform/linux/proc_tree.hpp"
#include "platform/process.hpp"

namespace orvane::platform {
namespace {

using procfs::Members;
using procfs::TreeMark;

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

    void cancel() override {
        if (cancel_ < 0) return;
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(cancel_, &one, sizeof one);
    }

protected:
    long read_some(char* buffer, std::size_t size) override {
        for (;;) {
            if (cancel_ >= 0) {
                pollfd ends[2] = {{fd_, POLLIN, 0}, {cancel_, POLLIN, 0}};
                const int ready = poll(ends, 2, -1);
                if (ready < 0) {
                    if (errno == EINTR) continue;
                    return -1;
                }
                // Once cancelled, the pipe still gives what it holds.
                if (ends[1].revents != 0 && (ends[0].revents & POLLIN) == 0) return 0;
            }
            const ssize_t n = ::read(fd_, buffer, size);
            if (n >= 0) return static_cast<long>(n);
            if (errno != EINTR) return -1;
        }
    }

private:
    int fd_;
    int cancel_;  // readable once cancelled; -1 when no eventfd could be made
};

// The trees started with `own_tree` whose root has not been reaped yet, ended as a whole
// when the program ends, and the children given up on (an exec that never finished),
// reaped whenever they have ended.
struct Registry {
    std::mutex mutex;
    std::map<pid_t, TreeMark> trees;
    std::vector<pid_t> abandoned;
    std::atomic<unsigned long> next_mark{0};
};
Registry& registry() {
    static Registry* instance = new Registry;  // never destroyed: used at exit
    return *instance;
}

void reap_abandoned() {
    Registry& all = registry();
    std::lock_guard lock(all.mutex);
    std::erase_if(all.abandoned, [&](pid_t pid) {
        pid_t rc;
        while ((rc = waitpid(pid, nullptr, WNOHANG)) < 0 && errno == EINTR) {}
        if (rc == 0) return false;  // still there
        all.trees.erase(pid);
        return true;
    });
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

class LinuxProcess final : public Process {
public:
    LinuxProcess(TreeMark tree, int out_fd, int err_fd)
        : tree_(std::move(tree)),
          out_(std::make_unique<PosixPipe>(out_fd)),
          err_(std::make_unique<PosixPipe>(err_fd)) {}

    // Reaps an ended child; one still running is left alone.
    ~LinuxProcess() override {
        int raw = 0;
        pid_t rc;
        while ((rc = waitpid(tree_.root, &raw, WNOHANG)) < 0 && errno == EINTR) {}
        if (tree_.whole && rc == tree_.root) {
            std::lock_guard lock(registry().mutex);
            registry().trees.erase(tree_.root);
        }
    }

    std::uint32_t pid() const override { return static_cast<std::uint32_t>(tree_.root); }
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
            rc = waitid(P_PID, static_cast<id_t>(tree_.root), &info, WEXITED | WNOWAIT);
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
            rc = waitid(P_PID, static_cast<id_t>(tree_.root), &info, WEXITED | WNOHANG | WNOWAIT);
        } while (rc < 0 && errno == EINTR);
        if (rc < 0) return errno == ECHILD;
        if (info.si_pid != tree_.root) return false;
        std::lock_guard lock(mutex_);
        if (!seen_) {
            seen_ = true;
            status_ = status_of(info);
        }
        return true;
    }

    // One SIGTERM to every process of the tree, also to those that appear during the
    // grace time, never a second one, however often the tree is ended (llama-server reads
    // a second signal as "terminate immediately"); then SIGKILL to whatever is left.
    void end_tree(std::chrono::milliseconds grace) override {
        {
            std::lock_guard lock(mutex_);
            if (gone_) return;
        }
        Members members;
        const auto ask = [&] {
            std::lock_guard lock(mutex_);
            procfs::signal_once(members, SIGTERM, asked_);
        };
        procfs::grow_tree(tree_, members, true);
        ask();
        procfs::poll_until(grace, [&] {
            procfs::grow_tree(tree_, members, false);  // what they start meanwhile is a member too
            ask();
            return members.empty();
        });
        // What outlived the grace time is searched for once more, marks and all.
        procfs::kill_tree(tree_, members, !members.empty());
        // With the root ended and nothing of its tree alive, nothing can join it any more:
        // only its members start members.
        if (has_exited()) {
            std::lock_guard lock(mutex_);
            gone_ = true;
        }
    }

private:
    const TreeMark tree_;
    std::unique_ptr<Pipe> out_;
    std::unique_ptr<Pipe> err_;
    std::mutex mutex_;
    bool seen_ = false;
    ExitStatus status_;
    std::set<std::pair<pid_t, unsigned long long>> asked_;  // sent their SIGTERM
    bool gone_ = false;                                     // the whole tree has ended
};

bool holds_nul(const SpawnSpec& spec) {
    bool has_nul = spec.program.find('\0') != std::string::npos;
    for (const auto& arg : spec.args) has_nul = has_nul || arg.find('\0') != std::string::npos;
    for (const auto& [key, value] : spec.env)
        has_nul = has_nul || key.empty() || key.find_first_of(std::string("=\0", 2)) != std::string::npos ||
                  value.find('\0') != std::string::npos;
    return has_nul;
}

}  // namespace

SpawnResult spawn(const SpawnSpec& spec) {
    reap_abandoned();
    SpawnResult result;
    if (holds_nul(spec)) {
        result.error = procfs::os_error_text(EINVAL);
        return result;
    }
    int out[2];
    int err[2];
    int report[2];
    if (!make_pipe(out)) {
        result.error = procfs::os_error_text(errno);
        return result;
    }
    if (!make_pipe(err)) {
        result.error = procfs::os_error_text(errno);
        close(out[0]);
        close(out[1]);
        return result;
    }
    if (!make_pipe(report)) {
        result.error = procfs::os_error_text(errno);
        for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
        return result;
    }

    TreeMark tree;
    tree.whole = spec.own_tree;
    if (spec.own_tree) tree.mark = std::to_string(getpid()) + "-" + std::to_string(++registry().next_mark);
    procfs::ChildSetup setup;
    procfs::describe_child(spec, tree.mark, setup);
    setup.plan.out = out[1];
    setup.plan.err = err[1];
    setup.plan.report = report[1];

    const procfs::Forked forked = procfs::fork_child(setup.plan, [&](pid_t pid) {
        if (!spec.own_tree) return;
        // Recorded before anyone can reap it, so end_every_tree sees every live tree.
        TreeMark registered = tree;
        registered.root = pid;
        registered.root_started = procfs::start_time(pid);
        std::lock_guard lock(registry().mutex);
        registry().trees[pid] = registered;
    });
    close(out[1]);
    close(err[1]);
    if (forked.pid < 0) {
        close(report[0]);
        close(out[0]);
        close(err[0]);
        result.error = forked.error;
        return result;
    }
    tree.root = forked.pid;
    tree.root_started = procfs::start_time(forked.pid);

    const procfs::ExecOutcome exec = procfs::wait_for_exec(report[0], forked.pid, spec, setup.plan, spec.start_limit);
    if (!exec.started) {
        close(out[0]);
        close(err[0]);
        result.error = exec.error;
        std::lock_guard lock(registry().mutex);
        if (exec.timed_out) {
            // Still inside its exec: it goes once the file system lets it; reaped later.
            kill(forked.pid, SIGKILL);
            registry().abandoned.push_back(forked.pid);
        } else {
            registry().trees.erase(forked.pid);
        }
        return result;
    }
    result.process = std::make_unique<LinuxProcess>(tree, out[0], err[0]);
    return result;
}

void end_every_tree() {
    std::map<pid_t, TreeMark> trees;
    {
        std::lock_guard lock(registry().mutex);
        trees = registry().trees;
    }
    for (const auto& [pid, tree] : trees) {
        Members members;
        procfs::kill_tree(tree, members);
    }
    reap_abandoned();
}

}  // namespace orvane::platform
