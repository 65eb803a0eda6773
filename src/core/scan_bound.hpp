#pragma once
// The asset scan with a time bound. A folder on a file system that does not answer (a hung
// network or FUSE mount) holds the thread that lists it inside the system for as long as
// it likes; the scan runs on a thread of its own so that the call still answers when the
// bound is reached, with what was found until then and a notice that says where it stopped.
//
// The thread left behind in such a folder goes on as soon as the folder answers, and then
// ends without reading further. Meanwhile later scans pass that folder (and everything
// below it) by, so that they neither wait for it nor leave a thread of their own there.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "core/scan_assets.hpp"

namespace orvane::core {

inline constexpr std::chrono::milliseconds SCAN_TIME_LIMIT{30000};

// "The scan stopped after 30 s: /mnt/nas did not answer. The lists hold what was found
// until then." (the folder part only when the scan was inside one).
inline constexpr std::string_view MSG_SCAN_STOPPED_HEAD = "The scan stopped after ";
inline constexpr std::string_view MSG_SCAN_STOPPED_FOLDER = " s: ";
inline constexpr std::string_view MSG_SCAN_STOPPED_NO_ANSWER = " did not answer";
inline constexpr std::string_view MSG_SCAN_STOPPED_TAIL = ". The lists hold what was found until then.";
// "Not scanned: /mnt/nas (it has not answered since an earlier scan)."
inline constexpr std::string_view MSG_SCAN_PASSED_BY_HEAD = "Not scanned: ";
inline constexpr std::string_view MSG_SCAN_PASSED_BY_TAIL = " (it has not answered since an earlier scan).";

// The scan of `custom_search_dirs` in `context`, answered within `limit`. Its file system
// is used through a guard of its own and must outlive a scan given up on (the real one
// always does). A scan that cannot get a thread of its own runs on the caller's.
ScanResult run_bounded_scan(const std::vector<std::string>& custom_search_dirs, const ScanContext& context,
                            std::chrono::milliseconds limit = SCAN_TIME_LIMIT);

}  // namespace orvane::core
