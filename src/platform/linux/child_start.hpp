#pragma once
// Making a child on Linux: fork on one long-lived thread, set the child up with system
// calls only, exec. The forking thread only forks: it hands the child over at once, and
// the caller waits for the exec on its own thread, within its own bound. A child whose
// exec does not finish (a program on a file system that does not answer) so holds up the
// call that started it and nothing else.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/process.hpp"

namespace orvane::platform::procfs {

// Everything the child needs, made before the fork: after it only system calls run.
struct ChildPlan {
    std::vector<std::string> candidates;  // the paths exec tries, in order
    std::vector<char*> argv;
    std::vector<char*> envp;
    const char* cwd = nullptr;
    bool null_stdin = false;
    bool own_tree = false;
    int out = -1;     // write end of the standard output pipe
    int err = -1;     // write end of the standard error pipe
    int report = -1;  // write end of the pipe that carries why the child could not exec
    int gate = -1;    // tests only: see hold_exec_for_tests
    pid_t parent = 0;
};

// The plan's texts (kept alive while the plan is used) and the plan itself.
struct ChildSetup {
    std::vector<std::string> texts;
    std::vector<std::string> environment;
    ChildPlan plan;
};
// `mark`: the tree's mark for the child's environment (empty: none).
void describe_child(const SpawnSpec& spec, const std::string& mark, ChildSetup& setup);

// What a fork gave: the child's id, or the reason there is none.
struct Forked {
    pid_t pid = -1;
    std::string error;
};
// Forks on the forking thread and runs `on_forked(pid)` there before anyone can reap the
// child. The plan's write ends are closed in this process before it answers.
Forked fork_child(const ChildPlan& plan, const std::function<void(pid_t)>& on_forked);

// How the exec went, read from the report pipe (whose read end this closes).
struct ExecOutcome {
    bool started = false;
    bool timed_out = false;
    std::string error;  // the text for a start that failed
};
ExecOutcome wait_for_exec(int report_read, pid_t pid, const SpawnSpec& spec, const ChildPlan& plan,
                          std::chrono::milliseconds limit);

// "No such file or directory (os error 2)".
std::string os_error_text(int error);

// For tests: every child of `program` (its path as spawn is given it) waits between its
// fork and its exec until it can read a byte from the descriptor `gate`, as a child whose
// program lies on a file system that does not answer waits inside exec. (Until then the
// child holds a copy of every descriptor of the program, the gate's write end too.)
// An empty `program` ends the hold.
void hold_exec_for_tests(const std::string& program, int gate);

}  // namespace orvane::platform::procfs
