// The scan of a real folder tree with this platform's own table, path rules and folder
// listing (the same test on POSIX systems and on Windows).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/scan_assets.hpp"
#include "temp_folder.hpp"

namespace {

namespace fs = std::filesystem;
using namespace orvane::core;

TEST(ScanPortable, DepthFiltersAndKindsWithTheNativeRules) {
    const orvane::test::TempFolder base("orvane-portable");
    const PathRules rules = native_path_rules();
    const std::string root = base.text();
    // Builds each path with the native join rules so the expected texts use this platform's
    // separator. The file is written with one byte, then resized to the requested size so the GB
    // figures can be checked without writing real data.
    auto file = [&](const std::vector<std::string>& parts, std::uintmax_t size = 1) {
        std::string path = root;
        for (const std::string& part : parts) path = join_path(rules, path, part);
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << 'x';
        fs::resize_file(path, size);
        return path;
    };
    // Three folders below the root is still found, while the file one level deeper is expected to
    // be left out.
    const std::string deep4 = file({"a", "b", "c", "deep4.gguf"});
    file({"a", "b", "c", "d", "deep5.gguf"});
    // The hidden ".git" and the exact names "node_modules" and "$Recycle.Bin" are skipped, so
    // nothing under them is found.
    file({".git", "hidden.gguf"});
    file({"node_modules", "skipped.gguf"});
    file({"$Recycle.Bin", "skipped.gguf"});
    // The skip names match case-sensitively, so "Node_Modules" is entered. The size is the
    // smallest byte count that rounds to 0.01 GB.
    const std::string entered = file({"x", "Node_Modules", "Entered-LoRA.gguf"},
                                     5368710);  // apart: Windows ignores case
    // "eclipse" contains "clip", which makes this a projector. Its 134217728 bytes are 0.125 GB,
    // which rounds half away from zero to 0.13.
    const std::string projector = file({"eclipse-7b.gguf"}, 134217728);
    file({"model.gguf.part"});

    ScanFileSystem real_fs;
    ScanContext context;
    context.table = &native_scan_table();
    context.rules = rules;
    context.fs = &real_fs;
    // The root is given twice, the second time with a trailing separator. The single hit in each
    // list shows the two are taken as one root.
    const ScanResult result = run_asset_scan({root, root + std::string(1, rules.preferred)}, context);

    ASSERT_EQ(result.models.size(), 1u);
    EXPECT_EQ(result.models[0].path, deep4);
    EXPECT_EQ(result.models[0].folder, std::string(parent_path(rules, deep4)));
    ASSERT_EQ(result.loras.size(), 1u);
    EXPECT_EQ(result.loras[0].path, entered);
    EXPECT_EQ(result.loras[0].name, "Entered-LoRA.gguf");
    EXPECT_DOUBLE_EQ(result.loras[0].size_gb, 0.01);
    ASSERT_EQ(result.projectors.size(), 1u);
    EXPECT_EQ(result.projectors[0].path, projector);
    EXPECT_DOUBLE_EQ(result.projectors[0].size_gb, 0.13);
}

}  // namespace
