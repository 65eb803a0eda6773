#pragma once
// Memory, processor and graphics-card figures of this machine, read afresh at every call.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform {

struct MemoryStatus {
    bool ok = false;
    std::uint64_t total_bytes = 0;      // total physical memory
    std::uint64_t available_bytes = 0;  // physical memory available to programs
};
MemoryStatus memory_status();

struct ProcessorInfo {
    unsigned count = 0;  // logical processors
    std::string brand;   // brand bytes of the first one as reported, untrimmed; may be empty
                         // or not valid UTF-8 (the caller decides what to show)
};
ProcessorInfo processor_info();

// Where GPU figures come from when nvidia-smi gives none: PowerShell's video controllers
// on Windows, the graphics cards of the device tree elsewhere.
enum class GpuFallback { VideoControllers, DeviceTree };
GpuFallback gpu_fallback();

// The device tree's graphics cards and the PCI ids databases that name them.
inline constexpr const char* DRM_ROOT = "/sys/class/drm";
inline const std::vector<std::string> PCI_IDS_FILES = {"/usr/share/misc/pci.ids", "/usr/share/hwdata/pci.ids"};

// The files of one cardN folder of the device tree: the first line of each (without its
// line end and trailing spaces), absent when it cannot be read.
struct DrmCard {
    std::string name;  // "card0"
    std::optional<std::string> vendor;
    std::optional<std::string> device;
    std::optional<std::string> vram_total;
};
// Every cardN folder under `root`, in number order; nothing when `root` cannot be listed.
std::vector<DrmCard> read_drm_cards(const std::string& root);

// Hands the lines of the first of `files` that can be opened (line ends removed) to
// `line` until it answers false. False when none of them can be opened.
bool read_first_file_lines(const std::vector<std::string>& files, const std::function<bool(std::string_view)>& line);

}  // namespace orvane::platform
