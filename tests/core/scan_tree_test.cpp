// The scan on real folders of this machine: depth, filters, links, odd names, unreadable
// folders, equal and overlapping roots, the PATH probe.

#ifndef _WIN32

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/scan_assets.hpp"
#include "temp_folder.hpp"

namespace {

namespace fs = std::filesystem;
using namespace orvane::core;

// Creates the file with one byte, then truncates or extends it to exactly size bytes, so the
// default size of 0 leaves an empty file; the mode is set last, so only executable files get the
// execute bits.
void make_file(const std::string& path, std::uintmax_t size = 0, bool executable = false) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary).put('x');
    fs::resize_file(path, size);
    ::chmod(path.c_str(), executable ? 0755 : 0644);
}

// The real file system, with listings that fail for chosen folders and a count of listings.
class TestFs : public ScanFileSystem {
public:
    // Path texts whose listing is refused with EACCES; they are compared as exact strings, so a
    // trailing slash or a doubled slash makes a different entry.
    std::vector<std::string> failing;
    // Listing calls counted per exact path text; tests read it to prove a folder was listed once,
    // twice or never.
    std::map<std::string, int> listed;
    // Counts the call before checking for a refusal, so a refused folder still appears in listed.
    orvane::platform::DirListing list(const std::string& path, const orvane::platform::WantsDetails& wants) override {
        ++listed[path];
        for (const std::string& f : failing) {
            if (f == path) {
                orvane::platform::DirListing refused;
                refused.error_code = EACCES;
                refused.error = "Permission denied";
                return refused;
            }
        }
        // Folders that are not refused are listed by the real file system of the base class.
        return ScanFileSystem::list(path, wants);
    }
};

// Each test gets its own empty home folder, a Linux scan table and a counting file system.
struct Fixture {
    orvane::test::TempFolder home;
    ScanTable table = linux_scan_table();
    TestFs fs;
    // The context holds raw pointers to this fixture's table and file system, so the fixture must
    // outlive every scan run with it.
    ScanContext context() {
        ScanContext c;
        c.table = &table;
        c.rules = posix_path_rules();
        c.home = home.text();
        c.fs = &fs;
        return c;
    }
    // Clearing the fixed folders means a scan walks none of this machine's folders unless a test
    // sets some, as the overlapping-roots test does.
    Fixture() { table.fixed_search_dirs.clear(); }
};

// Sorted, so the expected lists do not depend on the order in which the walk visits folders.
std::vector<std::string> paths_of(const std::vector<ModelAsset>& list) {
    std::vector<std::string> paths;
    for (const auto& m : list) paths.push_back(m.path);
    std::sort(paths.begin(), paths.end());
    return paths;
}

// One root with many files, each checking one scan rule: depth limit, execute bit, hidden and
// skipped folder names, extensions, names that are not UTF-8, refused listings and links.
TEST(ScanTree, WalksToDepthFourWithFiltersLinksAndOddNames) {
    orvane::test::TempFolder tree;
    const std::string r = tree.text();
    make_file(r + "/llama-server", 10, true);
    make_file(r + "/llama-cli", 10, false);  // no execute bit: not an executable
    make_file(r + "/LLAMA-BENCH", 10, true);
    make_file(r + "/a/b/c/deep4.gguf");
    make_file(r + "/a/b/c/d/deep5.gguf");
    make_file(r + "/a/b/c/d/llama-server", 1, true);
    // These folder names are skipped when their case matches; Node_Modules below differs only in
    // case and is entered.
    for (const char* hidden : {".git", ".venv", "node_modules", "$Recycle.Bin"}) {
        make_file(r + "/" + hidden + "/skipped.gguf");
    }
    make_file(r + "/Node_Modules/entered.gguf");
    make_file(r + "/.model.gguf");
    make_file(r + "/eclipse-7b.gguf", 134217728);
    make_file(r + "/flora-7b.gguf", 1073741824);
    make_file(r + "/mmproj-lora.gguf");
    make_file(r + "/Adapter.GGUF");
    make_file(r + "/model.gguf.part");
    make_file(r + "/model.bin");
    // Names that are not UTF-8: nothing at or below them can be reported as a path that opens.
    make_file(r + "/odd/bad\xff\xfename.gguf", 5368710);
    make_file(r + "/odd/good.gguf", 5368710);
    make_file(r +
              "/bad\xe9"
              "folder/inside.gguf");
    make_file(r + "/locked/secret.gguf");
    make_file(r + "/locked-not/visible.gguf");
    // A file link and two folder links: a/loop points back at the root, so following it would walk
    // the tree again and again.
    fs::create_symlink(r + "/eclipse-7b.gguf", r + "/link-to-model.gguf");
    fs::create_directory_symlink(r, r + "/a/loop");
    fs::create_directory_symlink(r + "/Node_Modules", r + "/linked-folder");

    Fixture f;
    // Only the exact text r/locked is refused, so r/locked-not, which shares the prefix, is still
    // listed.
    f.fs.failing = {r + "/locked"};
    const ScanResult result = run_asset_scan({r}, f.context());

    // llama-cli lacks the execute bit and the executable under a/b/c/d lies too deep, which leaves
    // two; LLAMA-BENCH matches despite its upper case.
    ASSERT_EQ(result.binaries.size(), 2u);
    std::vector<std::string> binary_names = {result.binaries[0].name, result.binaries[1].name};
    std::sort(binary_names.begin(), binary_names.end());
    EXPECT_EQ(binary_names, (std::vector<std::string>{"LLAMA-BENCH", "llama-server"}));
    for (const auto& b : result.binaries) {
        EXPECT_FALSE(b.from_path.has_value());
        EXPECT_EQ(b.type, b.name == "llama-server" ? "server" : "cli");
    }

    // deep5.gguf is too deep, and the hidden file, the skipped folders, the refused folder, the
    // .part and .bin files, the link and the non-UTF-8 names are all left out.
    EXPECT_EQ(paths_of(result.models),
              (std::vector<std::string>{r + "/Node_Modules/entered.gguf", r + "/a/b/c/deep4.gguf",
                                        r + "/locked-not/visible.gguf", r + "/odd/good.gguf"}));
    EXPECT_EQ(paths_of(result.projectors), (std::vector<std::string>{r + "/eclipse-7b.gguf", r + "/mmproj-lora.gguf"}));
    EXPECT_EQ(paths_of(result.loras), (std::vector<std::string>{r + "/Adapter.GGUF", r + "/flora-7b.gguf"}));

    for (const auto& m : result.projectors) {
        if (m.name == "eclipse-7b.gguf") {
            // 134217728 bytes is 0.125 GiB, which the test expects as 0.13, to two decimals.
            EXPECT_DOUBLE_EQ(m.size_gb, 0.13);
            EXPECT_EQ(m.folder, r);
        }
    }
    for (const auto& m : result.models) {
        if (m.path.find("odd") != std::string::npos) {
            EXPECT_EQ(m.name, "good.gguf");
            EXPECT_EQ(m.folder, r + "/odd");
            // 5368710 bytes is just over 0.005 GiB, so two decimals give 0.01; the neighbour with
            // the bad name and the same size is absent.
            EXPECT_DOUBLE_EQ(m.size_gb, 0.01);
        }
    }
    // 1073741824 bytes is exactly 1 GiB.
    EXPECT_DOUBLE_EQ(result.loras[0].name == "flora-7b.gguf" ? result.loras[0].size_gb : result.loras[1].size_gb, 1.0);
    // No count is recorded for the loop link, so the walk never entered the root a second time
    // through it.
    EXPECT_EQ(f.fs.listed.count(r + "/a/loop"), 0u);  // links are not entered
    EXPECT_EQ(f.fs.listed.count(r + "/linked-folder"), 0u);
}

TEST(ScanTree, FolderThatMayNotBeListedIsSkipped) {
    // Root may list a folder even with mode 0; the injected refusal in the first test covers that
    // path.
    if (::geteuid() == 0) GTEST_SKIP() << "root lists every folder; the injected failure above covers this";
    orvane::test::TempFolder tree;
    make_file(tree.text("shut/inner.gguf"));
    make_file(tree.text("open/seen.gguf"));
    ::chmod(tree.text("shut").c_str(), 0);
    Fixture f;
    // Mode 0 stays in place only during the scan; it is put back before any assertion, so a failed
    // expectation still leaves a folder the temp folder can remove.
    const ScanResult result = run_asset_scan({tree.text()}, f.context());
    ::chmod(tree.text("shut").c_str(), 0755);
    EXPECT_EQ(paths_of(result.models), (std::vector<std::string>{tree.text("open/seen.gguf")}));
}

// Three roots are given: a folder link, a path that does not exist and a plain file. Only the link
// yields a model, and it keeps the link's text rather than the target's.
TEST(ScanTree, RootThatIsALinkIsWalkedUnderItsOwnText) {
    orvane::test::TempFolder tree;
    make_file(tree.text("real/m.gguf"));
    fs::create_directory_symlink(tree.text("real"), tree.text("alias"));
    Fixture f;
    const ScanResult result = run_asset_scan({tree.text("alias"), tree.text("missing"), tree.text("real/m.gguf")},
                                             f.context());
    ASSERT_EQ(result.models.size(), 1u);
    EXPECT_EQ(result.models[0].path, tree.text("alias/m.gguf"));
    EXPECT_EQ(result.models[0].folder, tree.text("alias"));
}

TEST(ScanTree, HiddenRootYieldsNothing) {
    orvane::test::TempFolder tree;
    make_file(tree.text(".models/m.gguf"));
    Fixture f;
    const ScanResult result = run_asset_scan({tree.text(".models")}, f.context());
    EXPECT_TRUE(result.models.empty());
    // Even empty, the JSON carries all four keys in this order.
    EXPECT_EQ(to_json(result).dump(), R"({"binaries":[],"models":[],"projectors":[],"loras":[]})");
}

// The custom roots are written with a trailing slash and with a doubled slash. They still count as
// equal to the fixed folder and the home row, which are then not walked under their own texts.
TEST(ScanTree, EqualRootsAreWalkedOnceAndOverlappingRootsListOnce) {
    Fixture f;
    const std::string home = f.home.text();
    make_file(home + "/llama.cpp/build/bin/llama-server", 1, true);
    make_file(home + "/llama.cpp/tiny.gguf");
    orvane::test::TempFolder fixed;
    make_file(fixed.text("m.gguf"));
    f.table.fixed_search_dirs = {fixed.text()};

    // The fixed folder with a trailing slash is the same folder as fixed.text(), so only the
    // custom text is listed, once.
    const ScanResult result = run_asset_scan({fixed.text() + "/", home + "//llama.cpp/"}, f.context());
    // The fixed folder and the home row equal to custom folders are walked once, under the
    // custom texts.
    EXPECT_EQ(f.fs.listed[fixed.text() + "/"], 1);
    EXPECT_EQ(f.fs.listed.count(fixed.text()), 0u);
    EXPECT_EQ(f.fs.listed.count(home + "/llama.cpp"), 0u);
    ASSERT_EQ(result.models.size(), 2u);
    EXPECT_EQ(result.models[0].path, fixed.text() + "/m.gguf");
    EXPECT_EQ(result.models[1].path, home + "//llama.cpp/tiny.gguf");
    // Row 10 is a root of its own; its text differs from the custom folder's, so the
    // executable is listed under both texts.
    std::vector<std::string> binary_paths;
    for (const auto& b : result.binaries) binary_paths.push_back(b.path);
    // The same executable shows up twice because its two path texts differ in the doubled slash.
    EXPECT_EQ(binary_paths, (std::vector<std::string>{home + "//llama.cpp/build/bin/llama-server",
                                                      home + "/llama.cpp/build/bin/llama-server"}));
}

// The vocabulary files of a llama.cpp source tree sit under models beside a real model; only the
// real model is reported, and they do not land in the projector or lora lists either.
TEST(ScanTree, ASourceTreesVocabularyFilesAreNoModels) {
    Fixture f;
    const std::string home = f.home.text();
    for (const char* vocab : {"ggml-vocab-phi-3.gguf", "ggml-vocab-llama-bpe.gguf", "ggml-vocab-qwen2.gguf"})
        make_file(home + "/llama.cpp/models/" + vocab, 1024);
    // 9u << 20 is 9437184 bytes, 9 MiB.
    make_file(home + "/llama.cpp/models/tiny-q8_0.gguf", 9u << 20);
    const ScanResult result = run_asset_scan({}, f.context());
    EXPECT_EQ(paths_of(result.models), (std::vector<std::string>{home + "/llama.cpp/models/tiny-q8_0.gguf"}));
    EXPECT_TRUE(result.projectors.empty());
    EXPECT_TRUE(result.loras.empty());
}

// The same folder is listed twice, as the count of 2 shows, yet the file found both times under
// the same text is reported once.
TEST(ScanTree, OverlappingHomeRowsListAFileOnce) {
    Fixture f;
    const std::string home = f.home.text();
    make_file(home + "/llama.cpp/build/bin/llama-server", 1, true);
    const ScanResult result = run_asset_scan({}, f.context());
    // One entry for two finds: duplicates are removed by path text.
    ASSERT_EQ(result.binaries.size(), 1u);  // found by rows 9 and 10 under the same text
    EXPECT_EQ(result.binaries[0].path, home + "/llama.cpp/build/bin/llama-server");
    EXPECT_EQ(f.fs.listed[home + "/llama.cpp/build/bin"], 2);
}

// PATH hits come first, in PATH order, and carry from_path; walk hits come after, and only for
// paths not found already.
TEST(ScanTree, PathProbeComesFirstAndWinsOverTheSameWalkHit) {
    orvane::test::TempFolder tree;
    make_file(tree.text("bin/llama-server"), 1, true);
    make_file(tree.text("bin/llama"), 1, true);       // not probed in PATH
    make_file(tree.text("bin/llama-cli"), 1, false);  // not executable: not a program to list
    make_file(tree.text("other/llama-bench"), 1, true);
    make_file(tree.text("a-file"));
    Fixture f;
    ScanContext context = f.context();
    // The value has empty entries, a plain file, a missing folder and a folder with a trailing
    // slash; none of them stops the probe from going on to the next entry.
    context.path_variable = "::" + tree.text("a-file") + ":" + tree.text("bin") + ":" + tree.text("missing") + ":" +
                            tree.text("other/");
    const ScanResult result = run_asset_scan({tree.text("bin")}, context);
    std::vector<std::string> seen;
    for (const auto& b : result.binaries) {
        seen.push_back(b.name + "|" + b.path + "|" + b.type + "|" + (b.from_path ? "path" : "walk"));
    }
    // llama-server lies both on PATH and in the walked root but appears once, as a PATH hit; llama
    // is found by the walk alone, and llama-cli lacks the execute bit.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "llama-server|" + tree.text("bin/llama-server") + "|server|path",
                        "llama-bench|" + tree.text("other/llama-bench") + "|cli|path",
                        "llama|" + tree.text("bin/llama") + "|cli|walk",
                    }));
    // The PATH folders are never listed.
    EXPECT_EQ(f.fs.listed.count(tree.text("other/")), 0u);
}

}  // namespace

#endif  // _WIN32
