#pragma once
// Memory, processor and GPU figures of this machine, read afresh at every call.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/gpu_query.hpp"
#include "core/json.hpp"

namespace orvane::core {

inline constexpr std::string_view MSG_UNKNOWN_CPU = "Unknown CPU";

struct SystemInfo {
    double total_mem_gb = 0;
    double free_mem_gb = 0;
    double used_mem_gb = 0;
    std::string cpu_model;
    unsigned cpu_cores = 0;
    std::vector<GpuInfo> gpus;
};

// Every member present; non-finite figures as null.
Json to_json(const SystemInfo& info);

// The memory figures from a reading in bytes; the used figure is rounded from the byte
// difference, not from the two rounded figures.
void set_memory_figures(SystemInfo& info, std::uint64_t total_bytes, std::uint64_t available_bytes);

// The processor figures: "Unknown CPU" without processors, else the trimmed brand.
void set_processor_figures(SystemInfo& info, unsigned count, std::string_view brand);

// A fresh reading of everything.
SystemInfo collect_system_info(const GpuSources& sources = {});

}  // namespace orvane::core
