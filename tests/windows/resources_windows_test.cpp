// The program file's resources, read back from this executable, which carries them:
// the icon group 32512 with its six images, the version record and the manifest.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <set>
#include <string>

#include "win_test_support.hpp"

namespace {

#pragma pack(push, 2)
// These structs are the layout of an RT_GROUP_ICON entry and header. Packing to 2 makes an entry
// 14 bytes and the header 6, so a group of six is 6 + 6 × 14 = 90 bytes. The id field names the
// RT_ICON resource that holds the image.
struct GroupIconEntry {
    BYTE width, height, colors, reserved;
    WORD planes, bit_count;
    DWORD bytes;
    WORD id;
};
struct GroupIconHeader {
    WORD reserved, type, count;
};
#pragma pack(pop)

// Reads from this executable's own module. An empty result means the resource was not found or
// could not be locked, and the callers' size checks then fail.
std::string resource_bytes(LPCWSTR name, LPCWSTR type) {
    const HRSRC found = FindResourceW(nullptr, name, type);
    if (found == nullptr) return {};
    const HGLOBAL loaded = LoadResource(nullptr, found);
    const auto* data = static_cast<const char*>(LockResource(loaded));
    return data == nullptr ? std::string() : std::string(data, SizeofResource(nullptr, found));
}

TEST(ProgramResources, IconGroupWithSixSizes) {
    const std::string group = resource_bytes(MAKEINTRESOURCEW(32512), MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */);
    ASSERT_GE(group.size(), sizeof(GroupIconHeader));
    GroupIconHeader header;
    std::memcpy(&header, group.data(), sizeof header);
    EXPECT_EQ(header.type, 1);
    // The exact size check catches extra or missing entries before the loop reads them.
    ASSERT_EQ(group.size(), sizeof header + header.count * sizeof(GroupIconEntry));
    std::set<int> sizes;
    for (WORD i = 0; i < header.count; ++i) {
        GroupIconEntry entry;
        std::memcpy(&entry, group.data() + sizeof header + i * sizeof entry, sizeof entry);
        EXPECT_EQ(entry.width, entry.height);
        // A width byte of 0 stands for 256.
        sizes.insert(entry.width == 0 ? 256 : entry.width);
        const std::string image = resource_bytes(MAKEINTRESOURCEW(entry.id), MAKEINTRESOURCEW(3) /* RT_ICON */);
        // The size of each image as actually stored must match the size the group declares for it.
        EXPECT_EQ(image.size(), entry.bytes) << "image " << entry.id;
        // Each image is a bitmap (its header is 40 bytes long) or a PNG.
        EXPECT_TRUE(image.rfind(std::string("\x28\0\0\0", 4), 0) == 0 || image.rfind("\x89PNG", 0) == 0);
    }
    // Because this is a set, two entries of the same size would shrink it and fail the comparison.
    EXPECT_EQ(sizes, (std::set<int>{16, 24, 32, 48, 64, 256}));
    EXPECT_NE(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(32512)), nullptr);
}

std::string version_text(const std::string& block, const wchar_t* key) {
    UINT length = 0;
    void* value = nullptr;
    // String values live under a language and code page block inside StringFileInfo.
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + key;
    if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || length == 0) return {};
    // For strings, length counts characters including the terminating null, which is dropped here.
    return orvane::platform::win::wtf8(std::wstring(static_cast<const wchar_t*>(value), length - 1));
}

TEST(ProgramResources, VersionRecord) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(self, &ignored);
    ASSERT_GT(size, 0u);
    std::string block(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoW(self, 0, size, block.data()));
    EXPECT_EQ(version_text(block, L"CompanyName"), "Tessaly");
    EXPECT_EQ(version_text(block, L"FileDescription"), "Orvane");
    EXPECT_EQ(version_text(block, L"ProductName"), "Orvane");
    EXPECT_EQ(version_text(block, L"FileVersion"), "2.0.0");
    EXPECT_EQ(version_text(block, L"ProductVersion"), "2.0.0");
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // The major number sits in the high word and the minor in the low word, so 2.0 is 0x00020000.
    EXPECT_EQ(fixed->dwFileVersionMS, (2u << 16) | 0u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, (2u << 16) | 0u);
}

TEST(ProgramResources, ManifestAsksForCommonControlsSix) {
    const std::string manifest = resource_bytes(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24) /* RT_MANIFEST */);
    ASSERT_FALSE(manifest.empty());
    const std::size_t controls = manifest.find("name=\"Microsoft.Windows.Common-Controls\"");
    ASSERT_NE(controls, std::string::npos) << manifest;
    // If no "/>" follows, end is npos and the identity runs to the end of the manifest.
    const std::size_t end = manifest.find("/>", controls);
    const std::string identity = manifest.substr(controls, end - controls);
    EXPECT_NE(identity.find("version=\"6.0.0.0\""), std::string::npos) << identity;
    EXPECT_NE(identity.find("publicKeyToken=\"6595b64144ccf1df\""), std::string::npos) << identity;
}

}  // namespace
