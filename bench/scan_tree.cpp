// Benchmark of the asset scan and of one system-information reading.
//
//   bench_scan_tree WORK_DIR [ROUNDS]
//
// Builds a tree of 100,000 files nested 6 deep (a few hundred .gguf among them) under
// WORK_DIR unless it is there already, points HOME, PATH and the current directory at
// empty folders, and times the scan with the tree as its custom folder against
// `find ROOTS -maxdepth 4` over the same existing roots, alternating the two. Then times
// get_system_info's reading. Prints figures only.

#ifdef _WIN32
// The comparison runs find(1) and needs a POSIX system.
#include <cstdio>
int main() {
    std::puts("bench_scan_tree: POSIX systems only");
    return 0;
}
#else

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/scan_assets.hpp"
#include "core/system_info.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFanOut = 3;        // folders per folder, levels 1 to 5
constexpr int kFolderLevels = 5;  // files of the deepest folders are at level 6
constexpr int kFiles = 100000;
constexpr int kGgufEvery = 300;

// Nine files in ten lie within the scan's depth (folders of levels 0 to 3), the rest in
// the folders of levels 4 and 5, below it.
void make_tree(const std::string& root) {
    std::vector<std::string> shallow = {root};
    std::vector<std::string> deep;
    std::vector<std::string> level = {root};
    for (int depth = 1; depth <= kFolderLevels; ++depth) {
        std::vector<std::string> next;
        for (const std::string& parent : level) {
            for (int i = 0; i < kFanOut; ++i)
                next.push_back(parent + "/d" + std::to_string(depth) + "_" + std::to_string(i));
        }
        for (const std::string& f : next) fs::create_directories(f);
        auto& into = depth <= 3 ? shallow : deep;
        into.insert(into.end(), next.begin(), next.end());
        level = std::move(next);
    }
    for (int i = 0; i < kFiles; ++i) {
        const auto index = static_cast<std::size_t>(i);
        const std::string& folder = (i % 10 != 0) ? shallow[index % shallow.size()] : deep[index % deep.size()];
        const std::string name = (i % kGgufEvery == 7) ? "model-" + std::to_string(i) + ".gguf"
                                                       : "file-" + std::to_string(i) + ".txt";
        std::ofstream(folder + "/" + name);
    }
    std::ofstream(root + "/.complete-v2");
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double run_find(const std::vector<std::string>& roots) {
    std::vector<std::string> args = {"find"};
    args.insert(args.end(), roots.begin(), roots.end());
    args.push_back("-maxdepth");
    args.push_back("4");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "find", &actions, nullptr, argv.data(), environ) != 0) {
        std::perror("find");
        std::exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s WORK_DIR [ROUNDS]\n", argv[0]);
        return 2;
    }
    const std::string work = fs::absolute(argv[1]).string();
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    const std::string tree = work + "/tree-v2";
    const std::string empty = work + "/empty";
    fs::create_directories(empty);
    if (!fs::exists(tree + "/.complete-v2")) {
        const auto start = Clock::now();
        make_tree(tree);
        std::printf("made tree of %d files in %.1f s\n", kFiles,
                    std::chrono::duration<double>(Clock::now() - start).count());
    }
    ::setenv("HOME", empty.c_str(), 1);
    ::setenv("PATH", (empty + ":/usr/bin:/bin").c_str(), 1);
    if (::chdir(empty.c_str()) != 0) return 1;

    orvane::core::ScanContext context = orvane::core::native_scan_context();
    const std::vector<std::string> custom = {tree};
    // The roots of the scan that exist, for find.
    std::vector<std::string> find_roots;
    for (const auto& root : orvane::core::collect_search_roots(custom, context)) {
        if (fs::is_directory(root.native)) find_roots.push_back(root.native);
    }

    std::vector<double> scan_ms, find_ms;
    std::size_t models = 0;
    run_find(find_roots);  // warm the caches for both
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        const auto result = orvane::core::run_asset_scan(custom, context);
        scan_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        models = result.models.size();
        find_ms.push_back(run_find(find_roots));
    }
    const double scan = median(scan_ms), find = median(find_ms);
    std::printf("scan_assets: %zu roots exist, %zu models found, median %.2f ms\n", find_roots.size(), models, scan);
    std::printf("find -maxdepth 4: median %.2f ms\n", find);
    std::printf("ratio scan/find: %.2f (target <= 1.2)\n", scan / find);
    std::vector<double> start_ms;
    for (int i = 0; i < rounds; ++i) start_ms.push_back(run_find({empty}));
    const double start_up = median(start_ms);
    std::printf("find on an empty folder (its start-up, part of the find figure): median %.2f ms\n", start_up);
    if (find > start_up) {
        std::printf("ratio scan/(find - start-up): %.2f\n", scan / (find - start_up));
    }

    std::vector<double> info_ms;
    for (int i = 0; i < 200; ++i) {
        const auto start = Clock::now();
        const auto info = orvane::core::to_json(orvane::core::collect_system_info()).dump();
        info_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (info.empty()) return 1;
    }
    std::sort(info_ms.begin(), info_ms.end());
    std::printf("get_system_info (no nvidia-smi on PATH): median %.3f ms, p90 %.3f ms (target <= 2 ms)\n",
                median(info_ms), info_ms[info_ms.size() * 9 / 10]);
    return 0;
}

#endif  // _WIN32
