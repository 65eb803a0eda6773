/*
 * Removes, in place, each record whose path repeats an earlier one's, keeping first occurrences in
 * their order.
 */
#pragma once
// The template part of scan_rules.hpp.

#include <string>
#include <unordered_set>
#include <vector>

namespace orvane::core {

template <class Record>
void dedup_by_path(std::vector<Record>& records) {
    std::unordered_set<std::string> seen;
    seen.reserve(records.size());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Paths a, b, a, c leave a, b, c, and kept ends at 3.
        if (!seen.insert(records[i].path).second) continue;
        if (kept != i) records[kept] = std::move(records[i]);
        ++kept;
    }
    records.resize(kept);
}

}  // namespace orvane::core
