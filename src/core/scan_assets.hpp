#pragma once
// The asset scan: server executables, GGUF models, projectors and LoRA adapters found in
// the user's folders, the well-known folders, the current directory and PATH.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/path_rules.hpp"
#include "core/scan_rules.hpp"
#include "platform/dir.hpp"

namespace orvane::core {

struct BinaryAsset {
    std::string name;
    std::string path;
    std::string type;               // "server" or "cli"
    std::optional<bool> from_path;  // set for a hit of the PATH probe
};

struct ModelAsset {
    std::string name;
    std::string path;
    double size_gb = 0;
    std::string folder;
};

struct ScanResult {
    std::vector<BinaryAsset> binaries;
    std::vector<ModelAsset> models;
    std::vector<ModelAsset> projectors;
    std::vector<ModelAsset> loras;
    // Set when the scan stopped before its end (scan_bound.hpp): what it did not finish.
    std::optional<std::string> notice;
};

Json to_json(const BinaryAsset& asset);
Json to_json(const ModelAsset& asset);
Json to_json(const ScanResult& result);

// The file-system calls of the scan; tests replace them to make failures happen.
class ScanFileSystem {
public:
    virtual ~ScanFileSystem() = default;
    virtual platform::DirListing list(const std::string& path, const platform::WantsDetails& wants) {
        return platform::list_dir(path, wants);
    }
    virtual bool is_folder(const std::string& path) { return platform::is_existing_folder(path); }
    virtual bool is_executable(const std::string& path) { return platform::is_executable_file(path); }
};

// What one scan reads of its surroundings.
struct ScanContext {
    const ScanTable* table = nullptr;
    PathRules rules;
    std::optional<std::string> home;           // the home folder, when set and valid text
    std::optional<std::string> path_variable;  // PATH, when set and valid text
    std::optional<std::string> current_dir;    // platform form
    ScanFileSystem* fs = nullptr;
    // Held while a hit is added to the lists, when another thread may read them meanwhile.
    std::mutex* results_lock = nullptr;
};

// The context of this process: the native table and rules, its environment, the real
// file system.
ScanContext native_scan_context();

// One folder to walk: its platform form for the calls, its text for the answer.
struct SearchRoot {
    std::string native;
    std::string text;
};

// The roots in insertion order, a path equal to an earlier one left out.
std::vector<SearchRoot> collect_search_roots(const std::vector<std::string>& custom_search_dirs,
                                             const ScanContext& context);

// Appends the executables of PATH_BINARY_NAMES found in the folders of PATH.
void probe_path_dirs(const ScanContext& context, std::vector<BinaryAsset>& binaries);

// Walks one root depth-first down to SCAN_MAX_DEPTH and appends what it finds.
void walk_search_root(const ScanContext& context, const SearchRoot& root, ScanResult& result);

// 2 when the lower-cased path contains "llamacpp" or "cuda", else 1.
int binary_priority(const BinaryAsset& asset);
bool binary_priority_is_less(const BinaryAsset& a, const BinaryAsset& b);

// The PATH probe and the walk of every root, each hit added to `result` as it is found.
void collect_assets(const std::vector<std::string>& custom_search_dirs, const ScanContext& context, ScanResult& result);

// The lists de-duplicated and the executables ordered by priority.
void finish_scan_result(ScanResult& result);

// The whole scan: collect_assets, then finish_scan_result.
ScanResult run_asset_scan(const std::vector<std::string>& custom_search_dirs, const ScanContext& context);

}  // namespace orvane::core
