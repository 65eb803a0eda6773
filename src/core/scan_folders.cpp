/*
 * Builds the folder names the scan searches, for display: each home row becomes "~" with every
 * part prefixed by `separator`, so {".cache", "huggingface", "hub"} with '/' gives
 * "~/.cache/huggingface/hub"; the fixed folders follow unchanged, in table order.
 */
#include "core/scan_folders.hpp"

namespace orvane::core {

std::vector<std::string> scanned_folder_names(const ScanTable& table, char separator) {
    std::vector<std::string> names;
    for (const std::vector<std::string>& row : table.home_search_subdirs) {
        std::string name = "~";
        for (const std::string& part : row) {
            name += separator;
            name += part;
        }
        names.push_back(std::move(name));
    }
    names.insert(names.end(), table.fixed_search_dirs.begin(), table.fixed_search_dirs.end());
    return names;
}

}  // namespace orvane::core
