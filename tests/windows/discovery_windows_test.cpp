// The scan's Windows table on a real folder tree, and the GPU steps with stand-in
// nvidia-smi and powershell programs first on PATH.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "core/gpu_query.hpp"
#include "core/scan_assets.hpp"
#include "platform/windows/wide.hpp"
#include "win_test_support.hpp"

namespace {

using namespace orvane::core;
namespace win = orvane::platform::win;
namespace wintest = orvane::wintest;

// Linear search by exact path text, so letter case and separators must match what the scan
// produced; returns a pointer into result.binaries, valid only while that result lives, or nullptr
// when nothing matches.
const BinaryAsset* find_binary(const ScanResult& result, const std::string& path) {
    for (const auto& b : result.binaries)
        if (b.path == path) return &b;
    return nullptr;
}

// The same exact-path search over any list of model-shaped assets; it is used for result.models,
// result.projectors and result.loras alike.
const ModelAsset* find_model(const std::vector<ModelAsset>& list, const std::string& path) {
    for (const auto& m : list)
        if (m.path == path) return &m;
    return nullptr;
}

TEST(WindowsScan, ARealTreeThroughTheWindowsTable) {
    wintest::TempFolder temp;
    const std::string root = temp.text();
    // The chain custom\a\b\c\d bounds the walk's depth: level4.gguf three folders below custom is
    // expected, level5.gguf one folder deeper is not.
    ASSERT_TRUE(temp.folder(L"custom\\a\\b\\c\\d"));
    ASSERT_TRUE(temp.folder(L"custom\\.git"));
    ASSERT_TRUE(temp.folder(L"custom\\node_modules"));
    ASSERT_TRUE(temp.folder(L"custom\\x\\Node_Modules"));  // a folder of its own: the drive ignores case
    ASSERT_TRUE(temp.folder(L"home\\llama.cpp\\build\\bin"));
    ASSERT_TRUE(temp.folder(L"home\\Models"));
    ASSERT_TRUE(temp.folder(L"tools"));
    ASSERT_TRUE(temp.file(L"custom\\LLAMA-SERVER.EXE", "MZ"));
    ASSERT_TRUE(temp.file(L"custom\\llama-server", "no extension: not taken by the walk"));
    ASSERT_TRUE(temp.file(L"custom\\a\\b\\c\\level4.gguf", std::string(1000, 'x')));
    ASSERT_TRUE(temp.file(L"custom\\a\\b\\c\\d\\level5.gguf"));
    ASSERT_TRUE(temp.file(L"custom\\.git\\hidden.gguf"));
    ASSERT_TRUE(temp.file(L"custom\\node_modules\\skipped.gguf"));
    ASSERT_TRUE(temp.file(L"custom\\x\\Node_Modules\\entered.gguf"));
    ASSERT_TRUE(temp.file(L"custom\\mmproj-model-f16.gguf"));
    ASSERT_TRUE(temp.file(L"custom\\flora-7b.gguf"));
    ASSERT_TRUE(temp.file(L"home\\llama.cpp\\build\\bin\\llama-cli.exe", "MZ"));
    // 134217728 / 1024 is 131072 bytes, the 128 KiB whose size_gb must come out as 0.0 below.
    ASSERT_TRUE(temp.file(L"home\\Models\\qwen.gguf", std::string(134217728 / 1024, 'q')));
    // No extension and in a PATH folder: only the PATH probe can find it, unlike
    // custom\llama-server, which the walk ignores.
    ASSERT_TRUE(temp.file(L"tools\\llama-server", "found by the PATH probe"));
    ASSERT_TRUE(temp.file(L"tools\\llama.exe", "not probed in PATH folders"));

    // Starts from the machine's own context and overrides its inputs: home points into the
    // temporary tree and no current folder is set.
    ScanContext context = native_scan_context();
    context.home = root + "\\home";
    // Three PATH entries: a folder that does not exist, tools with a trailing backslash, and an
    // empty entry after the last ";"; the hit must still come back as tools\llama-server with one
    // backslash.
    context.path_variable = root + "\\missing;" + root + "\\tools\\;";
    context.current_dir = std::nullopt;
    // The custom root is passed twice, once with a trailing backslash, for the single-walk check
    // at the end.
    const ScanResult result = run_asset_scan({root + "\\custom", root + "\\custom\\"}, context);

    // The walk's hit keeps the listing's letter case and a backslash path.
    const BinaryAsset* server = find_binary(result, root + "\\custom\\LLAMA-SERVER.EXE");
    // ASSERT, not EXPECT: the next lines dereference server.
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->name, "LLAMA-SERVER.EXE");
    EXPECT_EQ(server->type, "server");
    // Walk hits leave from_path empty; only the PATH probe below sets it to true.
    EXPECT_FALSE(server->from_path.has_value());
    EXPECT_EQ(find_binary(result, root + "\\custom\\llama-server"), nullptr);
    // Rows 9 and 10 of the home table overlap: one entry.
    const std::string cli_path = root + "\\home\\llama.cpp\\build\\bin\\llama-cli.exe";
    // count_if rather than find_binary, because the point is exactly one entry for this path.
    EXPECT_EQ(std::count_if(result.binaries.begin(), result.binaries.end(),
                            [&](const BinaryAsset& b) { return b.path == cli_path; }),
              1);
    // The PATH probe: ";" between folders, the name without ".exe", no "llama.exe".
    const BinaryAsset* probed = find_binary(result, root + "\\tools\\llama-server");
    ASSERT_NE(probed, nullptr);
    EXPECT_EQ(probed->from_path, std::optional<bool>(true));
    EXPECT_EQ(find_binary(result, root + "\\tools\\llama.exe"), nullptr);

    EXPECT_NE(find_model(result.models, root + "\\custom\\a\\b\\c\\level4.gguf"), nullptr);
    EXPECT_EQ(find_model(result.models, root + "\\custom\\a\\b\\c\\d\\level5.gguf"), nullptr);
    EXPECT_EQ(find_model(result.models, root + "\\custom\\.git\\hidden.gguf"), nullptr);
    EXPECT_EQ(find_model(result.models, root + "\\custom\\node_modules\\skipped.gguf"), nullptr);
    EXPECT_NE(find_model(result.models, root + "\\custom\\x\\Node_Modules\\entered.gguf"), nullptr);
    const ModelAsset* qwen = find_model(result.models, root + "\\home\\Models\\qwen.gguf");
    ASSERT_NE(qwen, nullptr);
    // folder is the model's parent folder, without a trailing backslash.
    EXPECT_EQ(qwen->folder, root + "\\home\\Models");
    EXPECT_DOUBLE_EQ(qwen->size_gb, 0.0);  // 128 KiB
    // Each special file is looked up in its own list: the mmproj file among projectors, flora-7b
    // among loras.
    EXPECT_NE(find_model(result.projectors, root + "\\custom\\mmproj-model-f16.gguf"), nullptr);
    EXPECT_NE(find_model(result.loras, root + "\\custom\\flora-7b.gguf"), nullptr);
    // The custom root given twice (with and without its trailing backslash) is walked once.
    EXPECT_EQ(std::count_if(result.models.begin(), result.models.end(),
                            [&](const ModelAsset& m) { return m.name == "level4.gguf"; }),
              1);
}

// A folder holding stand-ins for nvidia-smi and powershell, first on PATH.
class StandInTools : public ::testing::Test {
protected:
    // Copies the test child program as powershell.exe and puts its folder first on PATH, so the
    // GPU query runs the copy; the two variables name the file it records its arguments to and the
    // file it prints.
    void SetUp() override {
        const std::wstring child = wintest::own_folder() + L"win_child.exe";
        ASSERT_TRUE(CopyFileW(child.c_str(), folder_.sub(L"powershell.exe").c_str(), FALSE));
        // 32768 wide characters hold the longest value Windows allows for a variable; got is the
        // length without the terminating null, 0 when PATH is unset.
        wchar_t old_path[32768];
        const DWORD got = GetEnvironmentVariableW(L"PATH", old_path, 32768);
        path_ = std::make_unique<wintest::ScopedEnv>(L"PATH", folder_.path() + L";" + std::wstring(old_path, got));
        args_ = std::make_unique<wintest::ScopedEnv>(L"ORVANE_STANDIN_ARGS", folder_.sub(L"args.txt"));
        out_ = std::make_unique<wintest::ScopedEnv>(L"ORVANE_STANDIN_OUT", folder_.sub(L"out.txt"));
    }
    // Adds nvidia-smi.exe, another copy of the child program, and sets ORVANE_STANDIN_EXIT to the
    // exit code it should end with.
    void add_nvidia_smi(const std::string& output, int exit_code) {
        const std::wstring child = wintest::own_folder() + L"win_child.exe";
        ASSERT_TRUE(CopyFileW(child.c_str(), folder_.sub(L"nvidia-smi.exe").c_str(), FALSE));
        nvidia_output_ = output;
        exit_ = std::make_unique<wintest::ScopedEnv>(L"ORVANE_STANDIN_EXIT", std::to_wstring(exit_code));
    }
    // Both stand-ins print the same file; it holds what the test expects of the one asked.
    void output(const std::string& text) { ASSERT_TRUE(wintest::write_file(folder_.sub(L"out.txt"), text)); }
    // Holds what the last copy run recorded; the second test relies on this after nvidia-smi
    // fails.
    std::string recorded_args() { return wintest::read_file(folder_.sub(L"args.txt")); }

    // Declared before the ScopedEnv pointers, so it is destroyed after them: the environment is
    // restored before the folder goes away.
    wintest::TempFolder folder_;
    std::string nvidia_output_;
    std::unique_ptr<wintest::ScopedEnv> path_, args_, out_, exit_;
};

// Each argument becomes the lowercase hex of its bytes, one line per argument, as compared with
// args.txt; {"ab", "c"} gives "6162\n63\n".
std::string hex_lines(std::initializer_list<const char*> args) {
    static const char digits[] = "0123456789abcdef";
    std::string lines;
    for (const char* arg : args) {
        for (const char* c = arg; *c != '\0'; ++c) {
            lines += digits[(static_cast<unsigned char>(*c) >> 4) & 0xF];
            lines += digits[static_cast<unsigned char>(*c) & 0xF];
        }
        lines += '\n';
    }
    return lines;
}

// No nvidia-smi.exe copy exists here, so the query goes on to the PowerShell copy.
TEST_F(StandInTools, PowerShellsVideoControllersWhenNvidiaSmiIsMissing) {
    output(R"([{"Name":"AMD Radeon RX 7900","AdapterRAM":1073741824},
               {"Name":"Microsoft Remote Display Adapter","AdapterRAM":0},
               {"Name":null}])");
    // Only the Radeon is kept: the remote adapter reports AdapterRAM 0 and the last entry has a
    // null Name; 1073741824 bytes, 1024 × 1024 × 1024, become vram_gb 1.0.
    const std::vector<GpuInfo> gpus = query_gpus(GpuSources{});
    ASSERT_EQ(gpus.size(), 1u);
    EXPECT_EQ(gpus[0].name, "AMD Radeon RX 7900");
    EXPECT_EQ(gpus[0].vram_gb, std::optional<double>(1.0));
    EXPECT_EQ(gpus[0].used_vram_gb, std::nullopt);
    // The query's three arguments arrived whole, the long one with its blanks and pipes.
    EXPECT_EQ(recorded_args(),
              hex_lines({VIDEO_CONTROLLER_QUERY[0], VIDEO_CONTROLLER_QUERY[1], VIDEO_CONTROLLER_QUERY[2]}));
}

TEST_F(StandInTools, NvidiaSmiFirstAndPowerShellOnlyWithoutItsGpus) {
    add_nvidia_smi("", 0);
    // nvidia-smi exits 0 with one comma-separated line: its 512 becomes vram_gb 0.5 (512 / 1024)
    // and its last field 7 becomes gpu_util_percent.
    output("GPU A, 512, 256, 256, 7\r\n");
    std::vector<GpuInfo> gpus = query_gpus(GpuSources{});
    ASSERT_EQ(gpus.size(), 1u);
    EXPECT_EQ(gpus[0].name, "GPU A");
    EXPECT_EQ(gpus[0].vram_gb, std::optional<double>(0.5));
    EXPECT_EQ(gpus[0].gpu_util_percent, std::optional<std::uint32_t>(7));
    // Only nvidia-smi's two arguments are recorded: PowerShell did not run once nvidia-smi gave a
    // GPU.
    EXPECT_EQ(recorded_args(), hex_lines({NVIDIA_SMI_ARGS[0], NVIDIA_SMI_ARGS[1]}));

    // nvidia-smi failing: its lines are not used and PowerShell (printing the same text,
    // which is no JSON) gives nothing.
    const wintest::ScopedEnv failing(L"ORVANE_STANDIN_EXIT", L"1");
    gpus = query_gpus(GpuSources{});
    EXPECT_TRUE(gpus.empty());
    EXPECT_EQ(recorded_args(),
              hex_lines({VIDEO_CONTROLLER_QUERY[0], VIDEO_CONTROLLER_QUERY[1], VIDEO_CONTROLLER_QUERY[2]}));
}

}  // namespace
