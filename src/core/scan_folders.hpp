#pragma once
// The folders the asset scan searches, as the user reads them: the home folder's rows
// under "~" and the fixed folders, in the scan table's order. (The user's own folders,
// the PATH folders and the current folder are searched too; the page names those.)

#include <string>
#include <vector>

#include "core/scan_rules.hpp"

namespace orvane::core {

// "~/Downloads", "~/.cache/lm-studio/models", ..., "/opt/llamacpp", ...: joined with
// `separator` ('/' on POSIX).
std::vector<std::string> scanned_folder_names(const ScanTable& table, char separator);

}  // namespace orvane::core
