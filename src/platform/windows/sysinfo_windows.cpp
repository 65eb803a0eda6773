// Memory and processor figures on Windows: GlobalMemoryStatusEx, GetSystemInfo and the
// brand string the processor reports through CPUID.

#include "platform/sysinfo.hpp"

#include <windows.h>

#include "platform/cpuid_brand.hpp"

namespace orvane::platform {

GpuFallback gpu_fallback() { return GpuFallback::VideoControllers; }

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
    if (info.count > 0) cpuid_brand(info.brand);
    return info;
}

}  // namespace orvane::platform
