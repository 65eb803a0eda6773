#pragma once
// Looks at this test process and its children through /proc (Linux); the portable
// probes are in probe.hpp.

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "probe.hpp"

namespace orvane::test {

inline int count_entries(const char* folder) {
    int count = 0;
    if (DIR* dir = opendir(folder)) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') ++count;
        closedir(dir);
    }
    return count;
}

inline int open_descriptors() { return count_entries("/proc/self/fd") - 1; }  // less the one reading
inline int threads() { return count_entries("/proc/self/task"); }

// The thread count once it has stopped changing: threads that were counted out just
// before they end are gone.
inline int settled_threads() {
    int threads = test::threads();
    eventually([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const int now = test::threads();
        const bool settled = now == threads;
        threads = now;
        return settled;
    });
    return threads;
}

// The state letter of a process and its parent, or false when it is gone.
inline bool process_state(long pid, char& state, long& parent) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(file, text)) return false;
    const auto close = text.rfind(')');
    if (close == std::string::npos) return false;
    std::istringstream rest(text.substr(close + 1));
    rest >> state >> parent;
    return true;
}

// The number of processes (zombies too) whose parent is this test process.
inline int children() {
    int count = 0;
    if (DIR* dir = opendir("/proc")) {
        while (dirent* entry = readdir(dir)) {
            char* end = nullptr;
            const long pid = std::strtol(entry->d_name, &end, 10);
            if (*end != '\0' || pid <= 0) continue;
            char state = 0;
            long parent = 0;
            if (process_state(pid, state, parent) && parent == getpid()) ++count;
        }
        closedir(dir);
    }
    return count;
}

}  // namespace orvane::test
