/*
 * Turns the page's list of {name, extensions} filter objects into file-dialog name filters such as
 * "Models (*.gguf)". Each extension is normalised by pattern_for. A null list means no filters.
 * The first malformed entry stops the whole list with an error text, and `out` then keeps only the
 * filters made before that entry.
 */
#include "core/dialog_filters.hpp"

#include <string_view>

namespace orvane::core {

namespace {

// "*.gguf", ".gguf" and "gguf" all mean the extension gguf; "*" alone means every file.
std::string pattern_for(std::string_view ext) {
    if (ext == "*") return "*";
    if (!ext.empty() && ext.front() == '*') ext.remove_prefix(1);
    if (!ext.empty() && ext.front() == '.') ext.remove_prefix(1);
    // "." or "*." leave nothing after stripping and so mean every file; ".tar.gz" gives
    // "*.tar.gz".
    if (ext.empty()) return "*";
    return "*." + std::string(ext);
}

}  // namespace

bool dialog_name_filters(const Payload& filters, std::vector<std::string>& out, std::string& error) {
    out.clear();
    if (filters.is_null()) return true;
    if (!filters.is_array()) {
        error = "filters must be a list";
        return false;
    }
    for (const Payload& filter : filters) {
        if (!filter.is_object() || !filter.contains("name") || !filter["name"].is_string() ||
            !filter.contains("extensions") || !filter["extensions"].is_array()) {
            error = "each filter needs a name and a list of extensions";
            return false;
        }
        std::string patterns;
        for (const Payload& ext : filter["extensions"]) {
            if (!ext.is_string()) {
                error = "filter extensions must be texts";
                return false;
            }
            if (!patterns.empty()) patterns += ' ';
            patterns += pattern_for(ext.get<std::string>());
        }
        // An empty extensions list matches every file: {"name":"All","extensions":[]} gives "All
        // (*)".
        if (patterns.empty()) patterns = "*";
        out.push_back(filter["name"].get<std::string>() + " (" + patterns + ")");
    }
    return true;
}

}  // namespace orvane::core
