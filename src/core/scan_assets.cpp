// The asset scan: the root set, the PATH probe, the walk of each root and the answer.

#include "core/scan_assets.hpp"

#include <algorithm>
#include <unordered_set>

#include "core/args.hpp"
#include "core/commands.hpp"
#include "core/scan_bound.hpp"
#include "platform/env.hpp"

namespace orvane::core {

// "fromPath" is written only when from_path holds a value: the PATH probe sets it to true and the
// walk leaves it empty, so a walked executable has no such key at all.
Json to_json(const BinaryAsset& asset) {
    Json json = Json::object();
    json["name"] = asset.name;
    json["path"] = asset.path;
    json["type"] = asset.type;
    if (asset.from_path.has_value()) json["fromPath"] = *asset.from_path;
    return json;
}

Json to_json(const ModelAsset& asset) {
    Json json = Json::object();
    json["name"] = asset.name;
    json["path"] = asset.path;
    json["sizeGB"] = asset.size_gb;
    json["folder"] = asset.folder;
    return json;
}

namespace {

template <class Record>
Json list_json(const std::vector<Record>& records) {
    Json list = Json::array();
    for (const Record& record : records) list.push_back(to_json(record));
    return list;
}

}  // namespace

Json to_json(const ScanResult& result) {
    Json json = Json::object();
    json["binaries"] = list_json(result.binaries);
    json["models"] = list_json(result.models);
    json["projectors"] = list_json(result.projectors);
    json["loras"] = list_json(result.loras);
    // The "notice" key appears only when the bounded scan set one, because it stopped at its limit
    // or passed unanswered folders by.
    if (result.notice) json["notice"] = *result.notice;
    return json;
}

ScanContext native_scan_context() {
    // A function-local static, so the pointer stored in the context stays valid after this
    // returns, also for a scan thread that outlives the call.
    static ScanFileSystem real_fs;
    ScanContext context;
    context.table = &native_scan_table();
    context.rules = native_path_rules();
    context.home = platform::env_text(context.table->home_variable);
    context.path_variable = platform::env_text("PATH");
    context.current_dir = platform::current_dir();
    context.fs = &real_fs;
    return context;
}

// Roots come in a fixed order: custom folders, home rows, fixed folders, then the current folder;
// a path whose path_identity was seen before is dropped, so the first spelling and position win.
std::vector<SearchRoot> collect_search_roots(const std::vector<std::string>& custom_search_dirs,
                                             const ScanContext& context) {
    std::vector<SearchRoot> roots;
    std::unordered_set<std::string> seen;
    auto add = [&](std::string native, std::string text) {
        if (seen.insert(path_identity(context.rules, native)).second) {
            roots.push_back(SearchRoot{std::move(native), std::move(text)});
        }
    };
    for (const std::string& dir : custom_search_dirs) add(dir, dir);
    if (context.home.has_value()) {
        for (const auto& row : context.table->home_search_subdirs) {
            std::string path = *context.home;
            // Each component of a row is joined in turn, so a row {".ollama", "models"} makes two
            // joins onto the home folder.
            for (const std::string& component : row) path = join_path(context.rules, path, component);
            add(path, path);
        }
    }
    for (const std::string& dir : context.table->fixed_search_dirs) add(dir, dir);
    if (context.current_dir.has_value()) {
        // The current folder is added only when name_text leaves it unchanged, because one string
        // serves as both its platform form and its answer text.
        if (name_text(*context.current_dir) == *context.current_dir) add(*context.current_dir, *context.current_dir);
    }
    return roots;
}

namespace {

// With no results_lock the returned lock owns no mutex and locks nothing; in the bounded scan it
// locks the job's mutex, under which the waiting caller reads the lists.
std::unique_lock<std::mutex> lock_results(const ScanContext& context) {
    return context.results_lock ? std::unique_lock(*context.results_lock) : std::unique_lock<std::mutex>();
}

}  // namespace

// Every PATH piece, empty ones included ("a::b" with ':' gives "a", "" and "b"), must pass
// is_folder before the table's names are joined to it; a hit takes its name from the table.
void probe_path_dirs(const ScanContext& context, std::vector<BinaryAsset>& binaries) {
    if (!context.path_variable.has_value()) return;
    const std::string_view path = *context.path_variable;
    std::size_t at = 0;
    for (;;) {
        const std::size_t cut = path.find(context.table->path_list_separator, at);
        const std::string piece(path.substr(at, cut == std::string_view::npos ? std::string_view::npos : cut - at));
        if (context.fs->is_folder(piece)) {
            for (const std::string& name : context.table->path_binary_names) {
                std::string joined = join_path(context.rules, piece, name);
                if (context.fs->is_executable(joined)) {
                    // The lock is held only around the append, so file-system calls, which may
                    // block, never run under it.
                    const std::unique_lock lock = lock_results(context);
                    binaries.push_back(BinaryAsset{name, std::move(joined), binary_kind(name), true});
                }
            }
        }
        if (cut == std::string_view::npos) break;
        at = cut + 1;
    }
}

namespace {

// Walks one root depth-first, appending hits to the shared result; wants_ answers true just for
// names walk_hit_of counts as a binary or GGUF, the entries whose size and execute bit take_file
// reads.
class Walker {
public:
    Walker(const ScanContext& context, ScanResult& result)
        : context_(context), result_(result), wants_([table = context.table](std::string_view name) {
              return walk_hit_of(*table, name) != WalkHit::None;
          }) {}

    // Lists the folder `native` (text `text`) whose entries are at `level`.
    void walk(const std::string& native, const std::string& text, int level) {
        const platform::DirListing listing = context_.fs->list(native, wants_);
        // A folder that cannot be listed is skipped; entries read before a failure part
        // way through still count.
        for (const platform::DirEntry& entry : listing.entries) {
            // The filter runs before the kind is known, so a hidden or skipped folder is dropped
            // along with everything below it.
            if (!keep_walk_entry(entry.name)) continue;
            // A name that is not exactly UTF-8 could only be reported changed, as a path
            // that opens nothing: it is left out, and so is all below it.
            if (name_text(entry.name) != entry.name) continue;
            switch (entry.kind) {
            case platform::EntryKind::Folder:
                // Root entries are at level 1, so with SCAN_MAX_DEPTH 4 folders at levels 1 to 3
                // are entered and files are taken down to root/a/b/c/file.
                if (level < SCAN_MAX_DEPTH) {
                    walk(join_path(context_.rules, native, entry.name),
                         join_path(context_.rules, text, name_text(entry.name)), level + 1);
                }
                break;
            case platform::EntryKind::File: take_file(entry, text); break;
            default:  // links are neither entered nor taken; other kinds are nothing
                break;
            }
        }
    }

private:
    void take_file(const platform::DirEntry& entry, const std::string& text) {
        const WalkHit hit = walk_hit_of(*context_.table, entry.name);
        if (hit == WalkHit::None) return;
        const std::string name = name_text(entry.name);
        std::string path = join_path(context_.rules, text, name);
        if (hit == WalkHit::Binary) {
            // On POSIX a binary name without details or without the execute bit is dropped, so a
            // non-executable llama-server is not listed; the Windows table takes it regardless.
            if (context_.table->walk_binary_needs_execute_bit && !(entry.details && entry.executable)) {
                return;
            }
            const std::unique_lock lock = lock_results(context_);
            result_.binaries.push_back(BinaryAsset{name, std::move(path), binary_kind(name), std::nullopt});
            return;
        }
        ModelAsset model;
        model.name = name;
        model.size_gb = entry.details ? bytes_to_gb_hundredths(entry.size) : 0.0;
        model.folder = std::string(parent_path(context_.rules, path));
        model.path = std::move(path);
        const std::unique_lock lock = lock_results(context_);
        // Projector markers are checked before LoRA markers, so "llava-lora-mmproj.gguf" lands in
        // projectors.
        switch (classify_gguf(lower_for_match(name))) {
        case GgufKind::Projector: result_.projectors.push_back(std::move(model)); break;
        case GgufKind::Lora: result_.loras.push_back(std::move(model)); break;
        case GgufKind::Model: result_.models.push_back(std::move(model)); break;
        }
    }

    const ScanContext& context_;
    ScanResult& result_;
    platform::WantsDetails wants_;
};

// The name the filter sees for a root: its last component, or the whole text without one.
std::string_view root_name(const PathRules& rules, std::string_view text) {
    const std::string_view last = last_component(rules, text);
    return last.empty() ? text : last;
}

}  // namespace

void walk_search_root(const ScanContext& context, const SearchRoot& root, ScanResult& result) {
    if (!context.fs->is_folder(root.native)) return;
    // A root whose own name is hidden or skipped is not walked, so a custom folder ending in
    // "node_modules" yields nothing.
    if (!keep_walk_entry(root_name(context.rules, root.text))) return;
    Walker(context, result).walk(root.native, root.text, 1);
}

int binary_priority(const BinaryAsset& asset) {
    const std::string lower = lower_for_match(asset.path);
    // Example: "/opt/llamacpp/llama-server" scores 2, while "~/llama.cpp/build/bin/llama-server"
    // scores 1, since the dot breaks "llamacpp".
    return (lower.find("llamacpp") != std::string::npos || lower.find("cuda") != std::string::npos) ? 2 : 1;
}

// True when a ranks higher, so stable_sort puts priority 2 first while executables of equal
// priority keep their found order.
bool binary_priority_is_less(const BinaryAsset& a, const BinaryAsset& b) {
    return binary_priority(a) > binary_priority(b);
}

void collect_assets(const std::vector<std::string>& custom_search_dirs, const ScanContext& context,
                    ScanResult& result) {
    const std::vector<SearchRoot> roots = collect_search_roots(custom_search_dirs, context);
    // The PATH probe runs before the walk, so its hits precede walked ones and survive
    // dedup_by_path when the two path texts match, keeping fromPath.
    probe_path_dirs(context, result.binaries);
    for (const SearchRoot& root : roots) walk_search_root(context, root, result);
}

ScanResult run_asset_scan(const std::vector<std::string>& custom_search_dirs, const ScanContext& context) {
    ScanResult result;
    collect_assets(custom_search_dirs, context, result);
    finish_scan_result(result);
    return result;
}

void finish_scan_result(ScanResult& result) {
    // Binaries are de-duplicated before the sort, so the copy kept is the first found, not the
    // first after ordering.
    dedup_by_path(result.binaries);
    if (result.binaries.size() >= 2) {
        std::stable_sort(result.binaries.begin(), result.binaries.end(), binary_priority_is_less);
    }
    dedup_by_path(result.models);
    dedup_by_path(result.projectors);
    dedup_by_path(result.loras);
}

CallOutcome handle_scan_assets(const Payload& payload, const CommandContext&) {
    // A payload whose customSearchDirs is not a string list is refused before any file access;
    // otherwise the scan runs bounded by its default limit in this process's context.
    const auto dirs = take_string_list(payload, "customSearchDirs", "scan_assets");
    if (!dirs) return refuse(dirs.refusal);
    return answer_json(to_json(run_bounded_scan(*dirs.value, native_scan_context())));
}

}  // namespace orvane::core
