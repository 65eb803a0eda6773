// Memory and processor figures on Linux: /proc/meminfo, the online processor
// count, the processor's own brand string on x86 and /proc/cpuinfo elsewhere.

#include "platform/sysinfo.hpp"

#include "platform/cpuid_brand.hpp"

#include <unistd.h>

#include <cstdio>
#include <string_view>

namespace orvane::platform {

// The answer is fixed on Linux; nothing is probed at run time.
GpuFallback gpu_fallback() { return GpuFallback::DeviceTree; }

namespace {

// The whole of a small file under /proc (whose reported size is 0), or "" on failure.
std::string read_small_file(const char* path, std::size_t limit) {
    std::string text;
    // The "e" in the mode is the glibc flag for close-on-exec, so a child started meanwhile does
    // not inherit this descriptor.
    std::FILE* file = std::fopen(path, "re");
    if (file == nullptr) return text;
    char buffer[4096];
    // The limit is checked before each chunk, so the text can pass it by less than one buffer: at
    // 65535 bytes with a limit of 65536, one more read of up to 4096 bytes still happens.
    while (text.size() < limit) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
        // Zero means end of file or a read error; either way what was gathered so far is returned.
        if (got == 0) break;
        text.append(buffer, got);
    }
    std::fclose(file);
    return text;
}

// The kB figure of "Key:   1234 kB" in /proc/meminfo, in bytes.
bool meminfo_bytes(std::string_view text, std::string_view key, std::uint64_t& bytes) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        // The key must be followed at once by the colon, so a longer key that merely begins with
        // it never matches; the size test keeps line[key.size()] in range.
        if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == ':') {
            std::uint64_t value = 0;
            bool digits = false;
            // Blanks before the number are skipped and the first non-digit after it ends it:
            // "MemTotal:   16384 kB" gives 16384, then 16777216 bytes.
            for (std::size_t i = key.size() + 1; i < line.size(); ++i) {
                const char c = line[i];
                if (c >= '0' && c <= '9') {
                    value = value * 10 + static_cast<std::uint64_t>(c - '0');
                    digits = true;
                } else if (digits) {
                    break;
                }
            }
            // A matching line without digits fails the search rather than trying later lines.
            if (!digits) return false;
            bytes = value * 1024;
            return true;
        }
        at = end + 1;
    }
    return false;
}

// "model name" of the first processor in /proc/cpuinfo, untrimmed after the ": ".
std::string cpuinfo_model_name() {
    const std::string text = read_small_file("/proc/cpuinfo", 1u << 20);
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + at, end - at);
        // A prefix test on "model name"; the value starts after the first colon, with one leading
        // space dropped and any trailing text kept.
        if (line.rfind("model name", 0) == 0) {
            const std::size_t colon = line.find(':');
            if (colon != std::string_view::npos) {
                std::string_view value = line.substr(colon + 1);
                if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
                return std::string(value);
            }
        }
        at = end + 1;
    }
    return {};
}

}  // namespace

MemoryStatus memory_status() {
    MemoryStatus status;
    const std::string text = read_small_file("/proc/meminfo", 1u << 16);
    std::uint64_t total = 0, available = 0;
    // Both figures must be found, otherwise the status is returned as constructed.
    if (meminfo_bytes(text, "MemTotal", total) && meminfo_bytes(text, "MemAvailable", available)) {
        status.ok = true;
        status.total_bytes = total;
        status.available_bytes = available;
    }
    return status;
}

ProcessorInfo processor_info() {
    ProcessorInfo info;
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf answers -1 on failure, which becomes a count of 0.
    info.count = online > 0 ? static_cast<unsigned>(online) : 0;
    // When cpuid_brand answers false, the /proc/cpuinfo name replaces whatever it left in brand,
    // or "" if no such line is found.
    if (cpuid_brand(info.brand)) return info;
    info.brand = cpuinfo_model_name();
    return info;
}

}  // namespace orvane::platform
