// The scan's pure rules: names, sizes, path texts of both platform families, the root set,
// the order and de-duplication of the lists and their JSON form.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/path_rules.hpp"
#include "core/scan_assets.hpp"
#include "core/scan_rules.hpp"

namespace {

using namespace orvane::core;

// Uses the Windows table, but the expected kinds rest only on the lower-cased name's markers. A
// projector marker beats a lora marker.
TEST(ScanRules, ClassifiesGgufNamesByMarker) {
    const ScanTable& table = windows_scan_table();
    struct Case {
        const char* name;
        WalkHit hit;
        GgufKind kind;
    };
    const Case cases[] = {
        {"eclipse-7b.gguf", WalkHit::Gguf, GgufKind::Projector},   // "clip"
        {"flora-7b.gguf", WalkHit::Gguf, GgufKind::Lora},          // "lora"
        {"mmproj-lora.gguf", WalkHit::Gguf, GgufKind::Projector},  // projector wins
        {"Adapter.GGUF", WalkHit::Gguf, GgufKind::Lora},
        {"qwen2-7b-instruct-q4_k_m.gguf", WalkHit::Gguf, GgufKind::Model},
        {"model-PROJECTOR-f16.gguf", WalkHit::Gguf, GgufKind::Projector},
        {"model.gguf.part", WalkHit::None, GgufKind::Model},
        {"model.bin", WalkHit::None, GgufKind::Model},
        // llama.cpp's vocabulary test files are no models, whatever their letter case.
        {"ggml-vocab-phi-3.gguf", WalkHit::None, GgufKind::Model},
        {"GGML-VOCAB-llama-bpe.GGUF", WalkHit::None, GgufKind::Model},
        {"ggml-vocab-\xc3\xa9.gguf", WalkHit::None, GgufKind::Model},
        {"my-ggml-vocab-notes.gguf", WalkHit::Gguf, GgufKind::Model},
        {"ggml-vocab.gguf", WalkHit::Gguf, GgufKind::Model},
    };
    // `walk_hit_of` decides whether a name is a GGUF hit at all. Only hits go on to
    // `classify_gguf`, which expects an already lower-cased name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(walk_hit_of(table, c.name), c.hit);
        if (c.hit == WalkHit::Gguf) {
            EXPECT_EQ(classify_gguf(lower_for_match(c.name)), c.kind);
        }
    }
    // A hidden name never reaches the test: the filter drops it first.
    EXPECT_FALSE(keep_walk_entry(".model.gguf"));
}

TEST(ScanRules, WalkNamesDifferBetweenTablesAndKindsFollowTheName) {
    const ScanTable& windows = windows_scan_table();
    const ScanTable& linux = linux_scan_table();
    EXPECT_EQ(walk_hit_of(windows, "LLAMA-SERVER.EXE"), WalkHit::Binary);
    EXPECT_EQ(walk_hit_of(windows, "llama.exe"), WalkHit::Binary);
    // The Windows walk accepts ".exe" names only. The Linux walk ignores letter case ("Llama") but
    // takes only the exact names, so a suffix such as "2" or ".exe" fails.
    EXPECT_EQ(walk_hit_of(windows, "llama-server"), WalkHit::None);  // the walk takes .exe names only
    EXPECT_EQ(walk_hit_of(linux, "llama-server"), WalkHit::Binary);
    EXPECT_EQ(walk_hit_of(linux, "Llama"), WalkHit::Binary);
    EXPECT_EQ(walk_hit_of(linux, "llama-server.exe"), WalkHit::None);
    EXPECT_EQ(walk_hit_of(linux, "llama-server2"), WalkHit::None);
    // On Linux a matching name is a binary only with the execute bit; on Windows the name alone
    // decides.
    EXPECT_TRUE(linux.walk_binary_needs_execute_bit);
    EXPECT_FALSE(windows.walk_binary_needs_execute_bit);

    // Names with "server" are "server"; every other walked name here, "llama-bench" included,
    // comes out as "cli".
    EXPECT_EQ(binary_kind("LLAMA-SERVER.EXE"), "server");
    EXPECT_EQ(binary_kind("llama-server"), "server");
    for (const char* cli : {"llama-cli.exe", "llama-cli", "llama-bench.exe", "llama.exe", "llama"}) {
        EXPECT_EQ(binary_kind(cli), "cli") << cli;
    }
    // PATH names: no "llama.exe" on Windows, no "llama" on Linux.
    EXPECT_EQ(windows.path_binary_names, (std::vector<std::string>{"llama-server.exe", "llama-cli.exe",
                                                                   "llama-bench.exe", "llama-server", "llama-cli"}));
    EXPECT_EQ(linux.path_binary_names, (std::vector<std::string>{"llama-server", "llama-cli", "llama-bench"}));
}

TEST(ScanRules, LowerCasingMatchesTheUnicodeMappingForAsciiMarkers) {
    EXPECT_EQ(lower_for_match("Adapter.GGUF"), "adapter.gguf");
    // The Kelvin sign lower-cases to ASCII "k", so a marker could be formed from such a non-ASCII
    // capital.
    EXPECT_EQ(lower_for_match("\xE2\x84\xAA"), "k");                             // KELVIN SIGN
    EXPECT_EQ(lower_for_match("CL\xC4\xB0P"), "cli\xCC\x87p");                   // no "clip" in it
    EXPECT_EQ(lower_for_match("\xC3\x84\xE2\x82\xAC"), "\xC3\x84\xE2\x82\xAC");  // left as is
}

TEST(ScanRules, NamesThatAreNotValidTextGetReplacementCharacters) {
    const std::pair<const char*, const char*> cases[] = {
        {"plain.gguf", "plain.gguf"},
        {"bad\xff\xfename.gguf", "bad\xEF\xBF\xBD\xEF\xBF\xBDname.gguf"},
        {"lone\xED\xA0\x80surrogate", "lone\xEF\xBF\xBDsurrogate"},  // one per lone surrogate
        {"\xED\xBF\xBF\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xED\x9F\xBF ok", "\xED\x9F\xBF ok"},  // U+D7FF is valid
        {"cut\xED\xA0", "cut\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& [name, text] : cases)
        EXPECT_EQ(name_text(name, orvane::platform::OsFamily::Windows), text) << name;
    // POSIX names are bytes: the same bytes are three broken pieces there.
    EXPECT_EQ(name_text("lone\xED\xA0\x80", orvane::platform::OsFamily::Posix),
              "lone\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(ScanRules, SizesInHundredthsRoundHalfAwayFromZero) {
    // The divisor is 2^30. 5368709 bytes is just under 0.005 GB and gives 0.0, while 5368710 is
    // just over and gives 0.01. 1000000000 bytes is 0.931 GB, giving 0.93, and the largest 64-bit
    // value still comes out near 2^34 without overflowing.
    const std::pair<std::uint64_t, double> cases[] = {
        {0, 0.0},        {134217728, 0.13},  {1073741824, 1.0},     {5368709, 0.0},
        {5368710, 0.01}, {1000000000, 0.93}, {4368709120ull, 4.07}, {18446744073709551615ull, 17179869184.0},
    };
    for (const auto& [bytes, gb] : cases) EXPECT_DOUBLE_EQ(bytes_to_gb_hundredths(bytes), gb) << bytes;
}

TEST(ScanRules, FilterDropsHiddenAndSkippedNamesOnly) {
    // A leading dot hides a name ("." included). The skip names match only in their exact letter
    // case.
    for (const char* dropped : {".git", ".venv", ".model.gguf", "node_modules", "$Recycle.Bin", "."}) {
        EXPECT_FALSE(keep_walk_entry(dropped)) << dropped;
    }
    // An empty name is kept, since it neither starts with a dot nor equals a skip name.
    for (const char* kept : {"Node_Modules", "$recycle.bin", "models", "a.b", "node_modules2", ""}) {
        EXPECT_TRUE(keep_walk_entry(kept)) << kept;
    }
}

TEST(PathRules, IdentityIsComponentByComponentWithLetterCase) {
    const PathRules win = windows_path_rules();
    const PathRules posix = posix_path_rules();
    struct Case {
        const PathRules* rules;
        const char* a;
        const char* b;
        bool same;
    };
    // On Windows both slashes separate, repeated and trailing separators vanish, "." components
    // drop, and the drive letter's case is ignored. ".." is not resolved, folder names keep their
    // case, and a drive-relative "C:llamacpp" differs from the rooted form. On POSIX a backslash
    // is part of a name, and "./models" stays apart from "models".
    const Case cases[] = {
        {&win, "C:\\llamacpp", "C:\\llamacpp\\", true},
        {&win, "C:\\llamacpp", "C:/llamacpp", true},
        {&win, "C:\\llamacpp\\build\\bin", "C:\\\\llamacpp//build\\bin\\\\", true},
        {&win, "C:\\llamacpp\\.\\bin", "C:\\llamacpp\\bin", true},
        {&win, "C:\\Users\\u\\Models", "C:\\Users\\u\\models", false},
        {&win, "C:\\llamacpp", "C:llamacpp", false},
        {&win, "C:\\llamacpp", "D:\\llamacpp", false},
        {&win, "c:\\llamacpp", "C:\\llamacpp", true},  // the drive letter's case names no other drive
        {&win, "C:\\a\\..\\b", "C:\\b", false},
        {&posix, "/opt/llamacpp", "/opt/llamacpp/", true},
        {&posix, "/opt//llamacpp", "/opt/llamacpp", true},
        {&posix, "/opt/llamacpp", "opt/llamacpp", false},
        {&posix, "/opt\\llamacpp", "/opt/llamacpp", false},  // a backslash is a name character
        {&posix, "/home/u/Models", "/home/u/models", false},
        {&posix, "./models", "models", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);
        EXPECT_EQ(path_identity(*c.rules, c.a) == path_identity(*c.rules, c.b), c.same);
    }
}

TEST(PathRules, JoinLastComponentAndParent) {
    const PathRules win = windows_path_rules();
    const PathRules posix = posix_path_rules();
    // A separator already ending the base is reused and not doubled, and an empty base yields the
    // name alone.
    EXPECT_EQ(join_path(win, "C:\\llamacpp", "llama-cli.exe"), "C:\\llamacpp\\llama-cli.exe");
    EXPECT_EQ(join_path(win, "C:\\llamacpp\\", "x"), "C:\\llamacpp\\x");
    EXPECT_EQ(join_path(win, "D:/tools/", "x"), "D:/tools/x");
    EXPECT_EQ(join_path(posix, "/opt", "x"), "/opt/x");
    EXPECT_EQ(join_path(posix, "", "x"), "x");

    // A trailing separator is ignored. A lone ".", or a path ending in "." after a name, gives
    // that name or nothing. A drive root, "." and a final ".." give an empty name.
    EXPECT_EQ(last_component(win, "D:\\.models"), ".models");
    EXPECT_EQ(last_component(win, "C:\\llamacpp\\"), "llamacpp");
    EXPECT_EQ(last_component(win, "C:\\"), "");
    EXPECT_EQ(last_component(posix, "."), "");
    EXPECT_EQ(last_component(posix, "/a/.."), "");
    EXPECT_EQ(last_component(posix, "/srv/models/."), "models");

    // The parent of a file at the root keeps the root's separator. A bare name has an empty
    // parent.
    EXPECT_EQ(parent_path(win, "C:\\llamacpp\\m.gguf"), "C:\\llamacpp");
    EXPECT_EQ(parent_path(win, "C:\\m.gguf"), "C:\\");
    EXPECT_EQ(parent_path(posix, "/srv/models/a/m.gguf"), "/srv/models/a");
    EXPECT_EQ(parent_path(posix, "/m.gguf"), "/");
    EXPECT_EQ(parent_path(posix, "m.gguf"), "");
}

// A context built of the Windows data, for the root set (no file system is touched).
ScanContext windows_context(std::optional<std::string> home) {
    // Sets only what the root set reads: Windows table and rules, an optional home, and a fixed
    // current folder. No file system is attached.
    ScanContext context;
    context.table = &windows_scan_table();
    context.rules = windows_path_rules();
    context.home = std::move(home);
    context.current_dir = "C:\\work";
    return context;
}

std::vector<std::string> root_texts(const std::vector<SearchRoot>& roots) {
    std::vector<std::string> texts;
    for (const SearchRoot& root : roots) texts.push_back(root.text);
    return texts;
}

TEST(SearchRoots, CustomFoldersComeFirstAndEqualRootsAreDropped) {
    const auto roots = root_texts(collect_search_roots(
        {"C:\\llamacpp\\", "", "E:\\mine", "E:/mine/", "C:\\Users\\u\\Models\\"}, windows_context("C:\\Users\\u")));
    // custom (4 kept), 13 home rows less the one equal to a custom folder, 10 fixed less one, cwd
    ASSERT_EQ(roots.size(), 4u + 12u + 9u + 1u);
    EXPECT_EQ(roots[0], "C:\\llamacpp\\");  // the first text stays
    EXPECT_EQ(roots[1], "");
    EXPECT_EQ(roots[2], "E:\\mine");
    EXPECT_EQ(roots[3], "C:\\Users\\u\\Models\\");
    EXPECT_EQ(roots[4], "C:\\Users\\u\\Downloads");
    // Identity keeps letter case, so the lower-case "models" root survives next to the custom
    // "Models\" folder.
    EXPECT_EQ(std::count(roots.begin(), roots.end(), "C:\\Users\\u\\models"), 1);  // row 12 differs in case
    EXPECT_EQ(std::count(roots.begin(), roots.end(), "C:\\llamacpp"), 0);
    EXPECT_EQ(std::count(roots.begin(), roots.end(), "C:\\Users\\u\\.cache\\lm-studio\\models"), 1);
    EXPECT_EQ(std::count(roots.begin(), roots.end(), "C:\\Users\\u\\AppData\\Local\\Microsoft\\WinGet\\Packages"), 1);
    EXPECT_EQ(roots.back(), "C:\\work");
}

TEST(SearchRoots, WithoutHomeOnlyCustomFixedAndCurrent) {
    const auto roots = root_texts(collect_search_roots({}, windows_context(std::nullopt)));
    // With no home, the home rows are skipped entirely: ten fixed folders plus the current folder,
    // and the fixed folders start at index 0 since no custom ones are given.
    ASSERT_EQ(roots.size(), 11u);
    EXPECT_EQ(roots.front(), "C:\\llamacpp");
    EXPECT_EQ(roots[9], "C:\\ProgramData\\chocolatey\\bin");
}

TEST(ScanOrder, PriorityGroupsKeepDiscoveryOrderAndDedupKeepsTheFirst) {
    std::vector<BinaryAsset> binaries = {
        {"llama-server.exe", "D:\\tools\\llama-server.exe", "server", true},
        {"llama-cli.exe", "C:\\llamacpp\\llama-cli.exe", "cli", std::nullopt},
        {"llama-cli", "/usr/local/bin/llama-cli", "cli", true},
        {"llama-server.exe", "C:\\Tools\\CUDA\\llama-server.exe", "server", std::nullopt},
        {"llama-cli.exe", "C:\\llamacpp\\llama-cli.exe", "cli", std::nullopt},  // same text again
        {"LLAMA-CLI.EXE", "C:\\LLAMACPP\\LLAMA-CLI.EXE", "cli", std::nullopt},  // other text
    };
    // Only the entry with the same text as an earlier one goes: the upper-case spelling of the
    // same Windows file stays, so six become five.
    dedup_by_path(binaries);
    ASSERT_EQ(binaries.size(), 5u);
    // In the expected order the three entries without `fromPath` come first and the two with it
    // last, each group in input order. `stable_sort` is what keeps that input order among equal
    // priorities.
    std::stable_sort(binaries.begin(), binaries.end(), binary_priority_is_less);
    std::vector<std::string> paths;
    for (const auto& b : binaries) paths.push_back(b.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"C:\\llamacpp\\llama-cli.exe", "C:\\Tools\\CUDA\\llama-server.exe",
                                               "C:\\LLAMACPP\\LLAMA-CLI.EXE", "D:\\tools\\llama-server.exe",
                                               "/usr/local/bin/llama-cli"}));
}

TEST(ScanJson, RecordsKeepTheirMemberOrderAndFromPathOnlyWhenSet) {
    const BinaryAsset walked{"LLAMA-SERVER.EXE", "C:\\llamacpp\\LLAMA-SERVER.EXE", "server", std::nullopt};
    const BinaryAsset probed{"llama-server", "/usr/bin/llama-server", "server", true};
    // Members appear in declaration order, and `fromPath` is written only when set. An empty
    // result still has all four arrays, in a fixed order.
    EXPECT_EQ(to_json(walked).dump(),
              R"({"name":"LLAMA-SERVER.EXE","path":"C:\\llamacpp\\LLAMA-SERVER.EXE","type":"server"})");
    EXPECT_EQ(to_json(probed).dump(),
              R"({"name":"llama-server","path":"/usr/bin/llama-server","type":"server","fromPath":true})");
    const ModelAsset model{"m.gguf", "/srv/models/m.gguf", 0.13, "/srv/models"};
    EXPECT_EQ(to_json(model).dump(),
              R"({"name":"m.gguf","path":"/srv/models/m.gguf","sizeGB":0.13,"folder":"/srv/models"})");
    EXPECT_EQ(to_json(ScanResult{}).dump(), R"({"binaries":[],"models":[],"projectors":[],"loras":[]})");
}

}  // namespace
