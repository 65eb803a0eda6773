// The scanned folders as the vault's footer names them: every row of the table, the
// home folder's as "~" joined with the separator, then the fixed folders.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/scan_folders.hpp"

using orvane::core::linux_scan_table;
using orvane::core::scanned_folder_names;

TEST(ScanFolders, NamesEveryFolderOfTheTableInItsOrder) {
    const auto& table = linux_scan_table();
    const auto names = scanned_folder_names(table, '/');
    ASSERT_EQ(names.size(), table.home_search_subdirs.size() + table.fixed_search_dirs.size());
    EXPECT_EQ(names.front(), "~/Downloads");
    EXPECT_NE(std::find(names.begin(), names.end(), "~/.cache/lm-studio/models"), names.end());
    EXPECT_EQ(names[table.home_search_subdirs.size()], table.fixed_search_dirs.front());
    EXPECT_EQ(names.back(), table.fixed_search_dirs.back());
}
