#pragma once
// GPU figures from outside programs and the system's device tree: nvidia-smi first, then
// (when it gives no GPU) PowerShell's video controllers on Windows or the graphics cards
// under /sys/class/drm elsewhere. The readers of their outputs are pure functions.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.hpp"
#include "platform/sysinfo.hpp"

namespace orvane::core {

struct GpuInfo {
    std::string name;
    std::optional<double> vram_gb;
    std::optional<double> used_vram_gb;
    std::optional<double> free_vram_gb;
    std::optional<std::uint32_t> gpu_util_percent;
};

// Every member present, null for an absent or non-finite figure.
Json to_json(const GpuInfo& gpu);

inline constexpr const char* NVIDIA_SMI = "nvidia-smi";
inline constexpr const char* NVIDIA_SMI_ARGS[] = {
    "--query-gpu=name,memory.total,memory.used,memory.free,utilization.gpu", "--format=csv,noheader,nounits"};
inline constexpr const char* POWERSHELL = "powershell";
inline constexpr const char* VIDEO_CONTROLLER_QUERY[] = {
    "-NoProfile", "-Command",
    "Get-CimInstance Win32_VideoController | Select-Object -Property Name, AdapterRAM | ConvertTo-Json"};
inline constexpr std::string_view GPU_NAME_EXCLUDES[] = {"remote", "virtual"};
// An outside program still running after this long is ended and counts as not started.
inline constexpr std::chrono::milliseconds GPU_TOOL_TIME_LIMIT{10000};

// round(bytes / 2^30 * 10) / 10 and round(mib / 1024 * 10) / 10, halves away from zero.
double bytes_to_gb_tenths(double bytes);
double mib_to_gb_tenths(double mib);

// A whole field of the form [sign] digits [. digits] [e [sign] digits] (at least one
// digit before the exponent), read in the "C" form whatever the process's locale.
std::optional<double> read_decimal(std::string_view field);
// Digits only, one optional leading "+", at most 4294967295.
std::optional<std::uint32_t> read_unsigned32(std::string_view field);

// The lines of `nvidia-smi --format=csv,noheader,nounits` (already decoded text).
std::vector<GpuInfo> parse_nvidia_smi(std::string_view text);
// The ConvertTo-Json text of the video-controller query (bytes as printed).
std::vector<GpuInfo> parse_video_controllers(std::string_view text);

// The name of one device in the lines of a PCI ids database ("vendor  name" lines, each
// followed by its "\tdevice  name" lines), fed one line at a time (line end removed).
class PciIdsLookup {
public:
    // `vendor` and `device`: four lower-case hex digits each.
    PciIdsLookup(std::string vendor, std::string device) : vendor_(std::move(vendor)), device_(std::move(device)) {}
    // "Vendor Device" once the device's line comes; after that, or once the vendor's block
    // has ended without it, done() is true and further lines change nothing.
    std::optional<std::string> feed(std::string_view line);
    bool done() const { return done_; }

private:
    std::string vendor_;
    std::string device_;
    std::optional<std::string> vendor_name_;
    bool done_ = false;
};

// Where the graphics cards are read from; tests point these at a fake tree.
struct DrmSources {
    std::string drm_root = platform::DRM_ROOT;
    std::vector<std::string> pci_ids_files = platform::PCI_IDS_FILES;
};
// One entry per cardN folder (in number order): its name from the PCI ids database
// ("vendor device") or "PCI vvvv:dddd", `vramGB` from mem_info_vram_total when present.
std::vector<GpuInfo> read_drm_gpus(const DrmSources& sources);

// Runs "nvidia-smi" (found through the program search) and reads its output; nothing when
// it cannot start, runs past `limit` or ends with an exit code other than 0.
std::vector<GpuInfo> query_nvidia_gpus(std::chrono::milliseconds limit = GPU_TOOL_TIME_LIMIT);
// Runs "powershell" with the video-controller query and reads its output.
std::vector<GpuInfo> query_video_controllers(std::chrono::milliseconds limit = GPU_TOOL_TIME_LIMIT);

struct GpuSources {
    std::chrono::milliseconds limit = GPU_TOOL_TIME_LIMIT;
    DrmSources drm;
};
// nvidia-smi; when it gives no GPU, the platform's second source.
std::vector<GpuInfo> query_gpus(const GpuSources& sources);

}  // namespace orvane::core
