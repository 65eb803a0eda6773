#pragma once
// The processes of one tree as /proc shows them, and the signals that end them.
//
// A tree is what one spawn with `own_tree` started: its root (a process group of its own
// and the subreaper of its descendants' orphans), everything below the root, everything
// still in the root's group, and everything that carries the tree's mark in its
// environment. The mark finds what the parent ids cannot once the root has ended: its
// orphans then belong to init (or a desktop's subreaper), and one that took a session of
// its own has left the group as well.
//
// Every process is known by its id and its start time, so that a process that took over
// the id of one that ended is never signalled.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace orvane::platform::procfs {

// The environment variable that marks a tree's processes; its value names the tree.
inline constexpr const char* TREE_MARK_VARIABLE = "ORVANE_TREE";

struct ProcEntry {
    pid_t pid = 0;
    pid_t parent = 0;
    pid_t group = 0;
    unsigned long long started = 0;
    char state = '?';
    bool ended() const { return state == 'Z' || state == 'X'; }
};

// False when the process is gone (or /proc cannot be read).
bool read_proc_entry(pid_t pid, ProcEntry& entry);

// The start time of a living process; 0 when it is gone.
unsigned long long start_time(pid_t pid);

struct TreeMark {
    pid_t root = 0;
    unsigned long long root_started = 0;
    // The whole tree (group, descendants, the mark); false: the root alone.
    bool whole = false;
    std::string mark;  // the value of TREE_MARK_VARIABLE in its processes; empty: none
};

// Living processes by id, with their start times.
using Members = std::map<pid_t, unsigned long long>;

// Brings `members` up to date: drops those that ended (or whose id another process took),
// adds the root while it lives and, for a whole tree, the root's group, the descendants of
// every member and, with `look_for_mark`, every process that carries the mark.
void grow_tree(const TreeMark& tree, Members& members, bool look_for_mark);

// Sends `signal` once to every member not yet in `sent`, and records it there: however
// often a member is seen again, it gets this signal only once.
void signal_once(const Members& members, int signal, std::set<std::pair<pid_t, unsigned long long>>& sent);

// SIGKILL to the whole tree (its group too) until nothing of it is alive, for a bounded
// number of rounds; `look_for_mark` as for grow_tree, in the first round.
void kill_tree(const TreeMark& tree, Members& members, bool look_for_mark = true);

// Calls `done` with short, growing pauses until it answers true or `limit` has passed;
// answers its last answer.
bool poll_until(std::chrono::milliseconds limit, const std::function<bool()>& done);

}  // namespace orvane::platform::procfs
