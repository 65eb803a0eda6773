// Memory and processor figures on POSIX systems: /proc/meminfo, the online processor
// count, the processor's own brand string on x86 and /proc/cpuinfo elsewhere.

#include "platform/sysinfo.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string_view>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
// Defined only on x86 builds, where the cpuid path below is compiled in.
#define ORVANE_HAVE_CPUID 1
#endif

namespace orvane::platform {

namespace {

// The whole of a small file under /proc (whose reported size is 0), or "" on failure.
std::string read_small_file(const char* path, std::size_t limit) {
    std::string text;
    // The "e" in the mode opens the file close-on-exec (glibc).
    std::FILE* file = std::fopen(path, "re");
    if (file == nullptr) return text;
    char buffer[4096];
    // The limit is tested before each chunk, so the text may pass it by up to 4095 bytes.
    while (text.size() < limit) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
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
        // The key must be followed directly by its colon; the size test keeps that index in range.
        if (line.size() > key.size() && line.substr(0, key.size()) == key &&
            line[key.size()] == ':') {
            std::uint64_t value = 0;
            bool digits = false;
            // Blanks before the number are skipped and the first non-digit after it stops it:
            // "MemAvailable:  8192 kB" gives 8192, so 8388608 bytes.
            for (std::size_t i = key.size() + 1; i < line.size(); ++i) {
                const char c = line[i];
                if (c >= '0' && c <= '9') {
                    value = value * 10 + static_cast<std::uint64_t>(c - '0');
                    digits = true;
                } else if (digits) {
                    break;
                }
            }
            if (!digits) return false;
            bytes = value * 1024;
            return true;
        }
        at = end + 1;
    }
    return false;
}

bool is_valid_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        // Sequence length from the lead byte; continuation bytes, 0xC0, 0xC1 and 0xF5 and above
        // give 0 and fail.
        std::size_t len = b < 0x80 ? 1 : (b >= 0xC2 && b <= 0xDF) ? 2
                        : (b >= 0xE0 && b <= 0xEF) ? 3 : (b >= 0xF0 && b <= 0xF4) ? 4 : 0;
        if (len == 0 || i + len > text.size()) return false;
        if (len > 1) {
            const auto s = static_cast<unsigned char>(text[i + 1]);
            // The second byte's range narrows after some leads: 0xE0 and 0xF0 exclude overlong
            // forms, 0xED the surrogates, 0xF4 anything above U+10FFFF.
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

#ifdef ORVANE_HAVE_CPUID
// The 48-byte brand string of leaves 0x80000002..4, cut at the first NUL; "" when the
// processor has none or it is not valid UTF-8.
bool cpuid_brand(std::string& brand) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    // Leaf 0x80000000 reports the highest extended leaf in a; the three brand leaves need it to
    // reach 0x80000004, and __get_cpuid answers 0 where that leaf itself is unsupported.
    if (__get_cpuid(0x80000000u, &a, &b, &c, &d) == 0 || a < 0x80000004u) return false;
    char bytes[48];
    for (unsigned leaf = 0; leaf < 3; ++leaf) {
        // Each leaf gives 16 bytes in the order a, b, c, d, filling the 48 bytes in turn.
        __get_cpuid(0x80000002u + leaf, &a, &b, &c, &d);
        const unsigned regs[4] = {a, b, c, d};
        std::memcpy(bytes + leaf * 16, regs, 16);
    }
    std::size_t len = 0;
    while (len < sizeof bytes && bytes[len] != '\0') ++len;
    brand.assign(bytes, len);
    // An invalid brand is cleared but true still comes back, so processor_info keeps the empty
    // brand instead of reading /proc/cpuinfo.
    if (!is_valid_utf8(brand)) brand.clear();
    return true;
}
#endif

// "model name" of the first processor in /proc/cpuinfo, untrimmed after the ": ".
std::string cpuinfo_model_name() {
    const std::string text = read_small_file("/proc/cpuinfo", 1u << 20);
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + at, end - at);
        // A prefix test; one space after the colon is dropped and the rest kept as is.
        if (line.rfind("model name", 0) == 0) {
            const std::size_t colon = line.find(':');
            if (colon != std::string_view::npos) {
                std::string_view value = line.substr(colon + 1);
                if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
                std::string brand(value);
                if (!is_valid_utf8(brand)) brand.clear();
                return brand;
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
    // sysconf answers -1 on failure, giving a count of 0.
    info.count = online > 0 ? static_cast<unsigned>(online) : 0;
#ifdef ORVANE_HAVE_CPUID
    if (cpuid_brand(info.brand)) return info;
#endif
    // Reached on other processors, or when the processor reports no brand leaves.
    info.brand = cpuinfo_model_name();
    return info;
}

}  // namespace orvane::platform
