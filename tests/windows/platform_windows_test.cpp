// The Windows environment, text conversions, folder listings and machine figures under a
// real Windows API (Wine in CI).

#include <gtest/gtest.h>

#include <intrin.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <thread>

#include "core/system_info.hpp"
#include "core/utf8.hpp"
#include "platform/dir.hpp"
#include "platform/env.hpp"
#include "platform/sysinfo.hpp"
#include "platform/windows/wide.hpp"
#include "win_test_support.hpp"

namespace {

namespace platform = orvane::platform;
namespace win = orvane::platform::win;
namespace wintest = orvane::wintest;

TEST(WindowsText, ConversionsKeepOrReplaceLoneSurrogates) {
    const std::wstring valid = L"caf\u00e9 \U0001F999";
    EXPECT_EQ(win::wtf8(valid), "caf\xc3\xa9 \xf0\x9f\xa6\x99");
    EXPECT_EQ(win::widen(win::wtf8(valid)), valid);
    EXPECT_EQ(win::utf8_strict(valid), std::optional<std::string>("caf\xc3\xa9 \xf0\x9f\xa6\x99"));

    const std::wstring lone = std::wstring(L"a") + static_cast<wchar_t>(0xD800) + L"b" + static_cast<wchar_t>(0xDC01);
    EXPECT_EQ(win::wtf8(lone),
              "a\xed\xa0\x80"
              "b\xed\xb0\x81");
    EXPECT_EQ(win::widen(win::wtf8(lone)), lone);  // a path read from the system still reaches the file
    EXPECT_EQ(win::utf8_strict(lone), std::nullopt);
    EXPECT_EQ(win::utf8_lossy(lone),
              "a\xef\xbf\xbd"
              "b\xef\xbf\xbd");

    // Invalid UTF-8 becomes U+FFFD, one per maximal invalid part.
    EXPECT_EQ(win::widen("a\xe9z"), L"a\uFFFDz");
    EXPECT_EQ(win::widen("\xe2\x82"), L"\uFFFD");
    EXPECT_EQ(win::widen("\xc0\x80"), L"\uFFFD\uFFFD");
}

TEST(WindowsEnvironment, TheWindowsTable) {
    EXPECT_EQ(platform::os_family(), platform::OsFamily::Windows);
    EXPECT_EQ(platform::path_join("C:\\Users\\ann", "Models"), "C:\\Users\\ann\\Models");
    EXPECT_EQ(platform::path_join("C:\\", "llama"), "C:\\llama");
    EXPECT_EQ(platform::path_join("D:/tools/", "llama-server.exe"), "D:/tools/llama-server.exe");
    EXPECT_EQ(platform::path_join("", "x"), "x");

    {
        const wintest::ScopedEnv set(L"ORVANE_TEST_VALUE", L"caf\u00e9;x");
        EXPECT_EQ(platform::env_text("ORVANE_TEST_VALUE"), std::optional<std::string>("caf\xc3\xa9;x"));
    }
    EXPECT_EQ(platform::env_text("ORVANE_TEST_VALUE"), std::nullopt);
    {
        const std::wstring lone = std::wstring(L"C:\\x") + static_cast<wchar_t>(0xD800);
        const wintest::ScopedEnv set(L"ORVANE_TEST_VALUE", lone);
        EXPECT_EQ(platform::env_text("ORVANE_TEST_VALUE"), std::nullopt);  // not valid Unicode
    }

    wchar_t own[MAX_PATH];
    const DWORD got = GetCurrentDirectoryW(MAX_PATH, own);
    EXPECT_EQ(platform::current_dir(), std::optional<std::string>(win::wtf8(std::wstring(own, got))));
}

TEST(WindowsEnvironment, TheProgramSearchUsesPathAndPathext) {
    wintest::TempFolder first, second;
    ASSERT_TRUE(first.file(L"tool.cmd", "@echo off\r\n"));
    ASSERT_TRUE(second.file(L"tool.exe"));
    ASSERT_TRUE(second.file(L"only-here.exe"));
    const wintest::ScopedEnv path(L"PATH", L";" + first.path() + L";\"" + second.path() + L"\"");
    const wintest::ScopedEnv ext(L"PATHEXT", L".exe;.cmd");
    // Folder order first, then PATHEXT order within a folder.
    EXPECT_EQ(platform::find_program("tool"), std::optional<std::string>(first.text() + "\\tool.cmd"));
    EXPECT_EQ(platform::find_program("only-here"), std::optional<std::string>(second.text() + "\\only-here.exe"));
    EXPECT_EQ(platform::find_program("tool.exe"), std::optional<std::string>(second.text() + "\\tool.exe"));
    EXPECT_EQ(platform::find_program("missing"), std::nullopt);
    EXPECT_EQ(platform::find_program("C:\\tool"), std::nullopt);  // not a bare name
}

TEST(WindowsFolders, ListingKindsSizesAndExistence) {
    wintest::TempFolder temp;
    ASSERT_TRUE(temp.folder(L"sub\\deeper"));
    ASSERT_TRUE(temp.file(L"model.gguf", std::string(5000, 'm')));
    ASSERT_TRUE(temp.file(L"LLAMA-SERVER.EXE", "MZ"));
    const std::wstring odd = std::wstring(L"odd") + static_cast<wchar_t>(0xD800) + L".gguf";
    const bool odd_made = temp.file(odd);

    const platform::DirListing listing = platform::list_dir(
        temp.text(), [](std::string_view name) { return name != "LLAMA-SERVER.EXE"; });
    ASSERT_TRUE(listing.ok) << listing.error;
    std::map<std::string, platform::DirEntry> by_name;
    for (const auto& entry : listing.entries) by_name[entry.name] = entry;
    ASSERT_EQ(by_name.count("sub"), 1u);
    EXPECT_EQ(by_name["sub"].kind, platform::EntryKind::Folder);
    EXPECT_EQ(by_name["model.gguf"].kind, platform::EntryKind::File);
    EXPECT_TRUE(by_name["model.gguf"].details);
    EXPECT_EQ(by_name["model.gguf"].size, 5000u);
    EXPECT_EQ(by_name["LLAMA-SERVER.EXE"].kind, platform::EntryKind::File);
    EXPECT_FALSE(by_name["LLAMA-SERVER.EXE"].details);  // not asked for
    EXPECT_EQ(by_name.count("."), 0u);
    EXPECT_EQ(by_name.count(".."), 0u);
    if (odd_made) {
        // The name with its lone surrogate comes back in the generalized form, and that
        // form reaches the file again.
        const std::string odd_name = win::wtf8(odd);
        ASSERT_EQ(by_name.count(odd_name), 1u);
        EXPECT_TRUE(platform::is_existing_file(temp.text() + "\\" + odd_name));
    }

    EXPECT_TRUE(platform::is_existing_folder(temp.text()));
    EXPECT_TRUE(platform::is_existing_folder(temp.text() + "\\sub\\"));
    EXPECT_FALSE(platform::is_existing_folder(temp.text() + "\\model.gguf"));
    EXPECT_TRUE(platform::is_existing_file(temp.text() + "\\model.gguf"));
    EXPECT_FALSE(platform::is_existing_file(temp.text() + "\\sub"));
    EXPECT_FALSE(platform::is_existing_file(temp.text() + "\\nothing"));
    EXPECT_FALSE(platform::is_existing_folder(""));

    const platform::DirListing missing = platform::list_dir(temp.text() + "\\nothing");
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error_code, 0);
    EXPECT_NE(missing.error.find("(os error "), std::string::npos) << missing.error;
}

// Links cannot be made from Windows code under Wine; the test script makes them from the
// Linux side and names the folder in ORVANE_WIN_LINK_FIXTURE (see scripts/test-windows.sh).
TEST(WindowsFolders, LinksAreNeitherFilesNorFolders) {
    const std::optional<std::string> fixture = platform::env_text("ORVANE_WIN_LINK_FIXTURE");
    if (!fixture) GTEST_SKIP() << "no link fixture: symbolic links and junctions cannot be made here from Windows code";
    WIN32_FIND_DATAW data{};
    const HANDLE find = FindFirstFileW(win::widen(*fixture + "\\link-to-folder").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    FindClose(find);
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        GTEST_SKIP() << "this system's folder listing shows the fixture's symbolic links as what they point "
                        "at, without a reparse point (Wine 8 does so for Linux links), so no link can be seen";
    const platform::DirListing listing = platform::list_dir(*fixture);
    ASSERT_TRUE(listing.ok) << listing.error;
    std::map<std::string, platform::EntryKind> kinds;
    for (const auto& entry : listing.entries) kinds[entry.name] = entry.kind;
    EXPECT_EQ(kinds["real"], platform::EntryKind::Folder);
    EXPECT_EQ(kinds["link-to-folder"], platform::EntryKind::Link);
    // Wine 8 lists a Linux link to a file as a plain file (no reparse point at all); where
    // the system marks it, it must come back as a link.
    WIN32_FIND_DATAW file_link{};
    const HANDLE file_find = FindFirstFileW(win::widen(*fixture + "\\link-to-model.gguf").c_str(), &file_link);
    ASSERT_NE(file_find, INVALID_HANDLE_VALUE);
    FindClose(file_find);
    if ((file_link.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        EXPECT_EQ(kinds["link-to-model.gguf"], platform::EntryKind::Link);
    }
    // Followed, the links name what they point at.
    EXPECT_TRUE(platform::is_existing_folder(*fixture + "\\link-to-folder"));
    EXPECT_TRUE(platform::is_existing_file(*fixture + "\\link-to-model.gguf"));
}

// /proc/meminfo and /proc/cpuinfo of the Linux side, when the tests run under Wine.
std::string linux_file(const char* path) { return wintest::read_file(win::widen(std::string("Z:") + path)); }

std::uint64_t meminfo_kib(const std::string& text, const std::string& key) {
    const std::size_t at = text.find(key + ":");
    if (at == std::string::npos) return 0;
    return std::strtoull(text.c_str() + at + key.size() + 1, nullptr, 10);
}

// Leaf 0x80000004 is the last brand leaf; below it the processor has no brand string.
bool under_hypervisor_without_brand() {
    int regs[4] = {0, 0, 0, 0};
    __cpuid(regs, static_cast<int>(0x80000000u));
    return static_cast<unsigned>(regs[0]) < 0x80000004u;
}

TEST(WindowsMachine, MemoryAndProcessorFiguresArePlausible) {
    const platform::MemoryStatus memory = platform::memory_status();
    ASSERT_TRUE(memory.ok);
    EXPECT_GT(memory.total_bytes, 256ull << 20);
    EXPECT_GT(memory.available_bytes, 0u);
    EXPECT_LE(memory.available_bytes, memory.total_bytes);

    const platform::ProcessorInfo processors = platform::processor_info();
    EXPECT_GE(processors.count, 1u);
    // The machine's processors, not the share this process may run on: a run pinned to
    // fewer (taskset, a job object) sees fewer through hardware_concurrency.
    EXPECT_GE(processors.count, std::thread::hardware_concurrency());

    const std::string meminfo = linux_file("/proc/meminfo");
    if (!meminfo.empty()) {
        // Under Wine the figures are the Linux machine's own.
        const double linux_total = static_cast<double>(meminfo_kib(meminfo, "MemTotal")) * 1024.0;
        EXPECT_NEAR(static_cast<double>(memory.total_bytes), linux_total, linux_total * 0.05);
    }
    const std::string cpuinfo = linux_file("/proc/cpuinfo");
    if (!cpuinfo.empty()) {
        unsigned linux_count = 0;
        std::istringstream lines(cpuinfo);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("processor", 0) == 0) ++linux_count;
        EXPECT_EQ(processors.count, linux_count);
    }
    // The brand string of CPUID: printable text (a machine without one gives "").
    for (const char c : processors.brand) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << processors.brand;
    if (!under_hypervisor_without_brand()) {
        EXPECT_FALSE(orvane::core::is_blank(processors.brand));
    }

    const orvane::core::SystemInfo info = orvane::core::collect_system_info();
    EXPECT_EQ(info.cpu_cores, processors.count);
    EXPECT_GT(info.total_mem_gb, 0.0);
    EXPECT_NEAR(info.used_mem_gb + info.free_mem_gb, info.total_mem_gb, 0.11);
}

}  // namespace
