#include "platform/linux/proc_tree.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

namespace orvane::platform::procfs {

namespace {

// The whole of a small /proc file into `buffer` (NUL-terminated); its length, or -1.
long read_small(const char* path, char* buffer, std::size_t size) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    std::size_t got = 0;
    while (got + 1 < size) {
        const ssize_t n = ::read(fd, buffer + got, size - 1 - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    buffer[got] = '\0';
    return static_cast<long>(got);
}

std::vector<ProcEntry> all_processes() {
    std::vector<ProcEntry> entries;
    DIR* folder = ::opendir("/proc");
    if (!folder) return entries;
    while (const dirent* item = ::readdir(folder)) {
        char* end = nullptr;
        const long pid = std::strtol(item->d_name, &end, 10);
        if (pid <= 0 || *end != '\0') continue;
        ProcEntry entry;
        if (read_proc_entry(static_cast<pid_t>(pid), entry)) entries.push_back(entry);
    }
    ::closedir(folder);
    return entries;
}

// True when the environment of `pid` holds "<TREE_MARK_VARIABLE>=<mark>" as one entry.
bool carries_mark(pid_t pid, const std::string& mark) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/environ", static_cast<int>(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // Searched as "\0NAME=mark\0" in a stream that is taken to begin with a NUL.
    std::string needle(1, '\0');
    needle += TREE_MARK_VARIABLE;
    needle += '=';
    needle += mark;
    needle += '\0';
    constexpr std::size_t CHUNK = 16384;
    constexpr std::size_t MOST = 4u << 20;  // far beyond any environment a program starts with
    std::string window(1, '\0');
    char chunk[CHUNK];
    std::size_t total = 0;
    bool found = false;
    while (!found && total < MOST) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The last entry ends the stream without a NUL of its own.
            window += '\0';
            found = window.find(needle) != std::string::npos;
            break;
        }
        total += static_cast<std::size_t>(n);
        window.append(chunk, static_cast<std::size_t>(n));
        found = window.find(needle) != std::string::npos;
        if (window.size() > needle.size()) window.erase(0, window.size() - (needle.size() - 1));
    }
    ::close(fd);
    return found;
}

bool same_process(pid_t pid, unsigned long long started) {
    ProcEntry now;
    return read_proc_entry(pid, now) && now.started == started && !now.ended();
}

}  // namespace

bool read_proc_entry(pid_t pid, ProcEntry& entry) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    char text[1024];
    if (read_small(path, text, sizeof text) <= 0) return false;
    // "pid (name) state ppid pgrp ..." where the name may hold blanks and parentheses.
    const char* close = std::strrchr(text, ')');
    if (close == nullptr) return false;
    char state = '?';
    long long parent = 0;
    long long group = 0;
    unsigned long long started = 0;
    // Fields 3 to 5, then 6 to 21 skipped, then the start time (field 22).
    if (std::sscanf(close + 1, " %c %lld %lld %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %llu",
                    &state, &parent, &group, &started) != 4)
        return false;
    entry.pid = pid;
    entry.parent = static_cast<pid_t>(parent);
    entry.group = static_cast<pid_t>(group);
    entry.started = started;
    entry.state = state;
    return true;
}

unsigned long long start_time(pid_t pid) {
    ProcEntry entry;
    return read_proc_entry(pid, entry) && !entry.ended() ? entry.started : 0;
}

void grow_tree(const TreeMark& tree, Members& members, bool look_for_mark) {
    const std::vector<ProcEntry> entries = all_processes();
    std::map<pid_t, const ProcEntry*> by_pid;
    for (const ProcEntry& entry : entries) by_pid[entry.pid] = &entry;
    for (auto it = members.begin(); it != members.end();) {
        const auto found = by_pid.find(it->first);
        if (found == by_pid.end() || found->second->started != it->second || found->second->ended())
            it = members.erase(it);
        else
            ++it;
    }
    const auto root = by_pid.find(tree.root);
    if (root != by_pid.end() && root->second->started == tree.root_started && !root->second->ended())
        members.emplace(tree.root, tree.root_started);
    if (!tree.whole) return;

    const pid_t self = ::getpid();
    for (const ProcEntry& entry : entries) {
        if (entry.ended() || entry.pid == self || members.count(entry.pid)) continue;
        // The group's id stays the root's while the root (or its zombie) holds it, and
        // the root is not reaped while its tree may still be ended.
        const bool in_group = entry.group == tree.root;
        // Only a process started after the root can carry its mark. One in uninterruptible
        // sleep may be inside an exec, whose environment cannot be read until it ends: it
        // is not waited for here.
        const bool marked = !in_group && look_for_mark && !tree.mark.empty() && entry.started >= tree.root_started &&
                            entry.state != 'D' && carries_mark(entry.pid, tree.mark);
        if (in_group || marked) members.emplace(entry.pid, entry.started);
    }
    for (bool grew = true; grew;) {
        grew = false;
        for (const ProcEntry& entry : entries) {
            if (entry.ended() || entry.pid == self || members.count(entry.pid) || !members.count(entry.parent))
                continue;
            members.emplace(entry.pid, entry.started);
            grew = true;
        }
    }
}

void signal_once(const Members& members, int signal, std::set<std::pair<pid_t, unsigned long long>>& sent) {
    for (const auto& member : members) {
        if (!sent.insert(member).second) continue;
        // Only a process that is still the one seen: never one that took over its id.
        if (same_process(member.first, member.second)) ::kill(member.first, signal);
    }
}

void kill_tree(const TreeMark& tree, Members& members, bool look_for_mark) {
    constexpr int ROUNDS = 100;
    constexpr std::chrono::milliseconds PAUSE{5};
    for (int round = 0; round < ROUNDS; ++round) {
        grow_tree(tree, members, look_for_mark && round == 0);
        // The group too: what was started there a moment ago is not in `members` yet.
        if (tree.whole) ::kill(-tree.root, SIGKILL);
        for (const auto& [pid, started] : members)
            if (same_process(pid, started)) ::kill(pid, SIGKILL);
        if (members.empty()) return;
        std::this_thread::sleep_for(PAUSE);
    }
}

bool poll_until(std::chrono::milliseconds limit, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

}  // namespace orvane::platform::procfs
