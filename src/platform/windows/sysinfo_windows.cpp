// Memory and processor figures on Windows: GlobalMemoryStatusEx, GetSystemInfo and the
// brand string the processor reports through CPUID.

#include "platform/sysinfo.hpp"

#include <windows.h>

#include <cstring>
#include <string_view>

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
#include <intrin.h>
#define ORVANE_HAVE_CPUID 1
#endif

namespace orvane::platform {

namespace {

bool is_valid_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        const std::size_t len = b < 0x80 ? 1 : (b >= 0xC2 && b <= 0xDF) ? 2
                              : (b >= 0xE0 && b <= 0xEF) ? 3 : (b >= 0xF0 && b <= 0xF4) ? 4 : 0;
        if (len == 0 || i + len > text.size()) return false;
        if (len > 1) {
            const auto s = static_cast<unsigned char>(text[i + 1]);
            const unsigned char lo = b == 0xE0 ? 0xA0 : b == 0xF0 ? 0x90 : 0x80;
            const unsigned char hi = b == 0xED ? 0x9F : b == 0xF4 ? 0x8F : 0xBF;
            if (s < lo || s > hi) return false;
            for (std::size_t k = 2; k < len; ++k) {
                const auto c = static_cast<unsigned char>(text[i + k]);
                if (c < 0x80 || c > 0xBF) return false;
            }
        }
        i += len;
    }
    return true;
}

// The 48 bytes of leaves 0x80000002..4, cut at the first NUL; "" when the processor
// reports none or they are not valid UTF-8.
std::string cpuid_brand() {
#ifdef ORVANE_HAVE_CPUID
    int regs[4] = {0, 0, 0, 0};
    __cpuid(regs, static_cast<int>(0x80000000u));
    if (static_cast<unsigned>(regs[0]) < 0x80000004u) return {};
    char bytes[48];
    for (unsigned leaf = 0; leaf < 3; ++leaf) {
        __cpuid(regs, static_cast<int>(0x80000002u + leaf));
        std::memcpy(bytes + leaf * 16, regs, 16);
    }
    std::size_t len = 0;
    while (len < sizeof bytes && bytes[len] != '\0') ++len;
    std::string brand(bytes, len);
    if (!is_valid_utf8(brand)) brand.clear();
    return brand;
#else
    return {};
#endif
}

}  // namespace

MemoryStatus memory_status() {
    MemoryStatus status;
    MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof memory;
    if (GlobalMemoryStatusEx(&memory)) {
        status.ok = true;
        status.total_bytes = memory.ullTotalPhys;
        status.available_bytes = memory.ullAvailPhys;
    }
    return status;
}

ProcessorInfo processor_info() {
    ProcessorInfo info;
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    info.count = system.dwNumberOfProcessors;
    if (info.count > 0) info.brand = cpuid_brand();
    return info;
}

}  // namespace orvane::platform
