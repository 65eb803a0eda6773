// The system information answer.

#include "core/system_info.hpp"

#include <cmath>

#include "core/commands.hpp"
#include "core/shared_run.hpp"
#include "core/utf8.hpp"
#include "platform/sysinfo.hpp"

namespace orvane::core {

Json to_json(const SystemInfo& info) {
    Json json = Json::object();
    json["totalMemGB"] = finite_or_null(info.total_mem_gb);
    json["freeMemGB"] = finite_or_null(info.free_mem_gb);
    json["usedMemGB"] = finite_or_null(info.used_mem_gb);
    json["cpuModel"] = info.cpu_model;
    json["cpuCores"] = info.cpu_cores;
    Json gpus = Json::array();
    for (const GpuInfo& gpu : info.gpus) gpus.push_back(to_json(gpu));
    json["gpus"] = std::move(gpus);
    return json;
}

void set_memory_figures(SystemInfo& info, std::uint64_t total_bytes, std::uint64_t available_bytes) {
    info.total_mem_gb = bytes_to_gb_tenths(static_cast<double>(total_bytes));
    info.free_mem_gb = bytes_to_gb_tenths(static_cast<double>(available_bytes));
    // Clamped to zero when the available count exceeds the total (total 8 GB and available 9 GB
    // give 0), where unsigned subtraction would otherwise wrap to a huge value.
    const std::uint64_t used = total_bytes > available_bytes ? total_bytes - available_bytes : 0;
    info.used_mem_gb = bytes_to_gb_tenths(static_cast<double>(used));
}

void set_processor_figures(SystemInfo& info, unsigned count, std::string_view brand) {
    info.cpu_cores = count;
    // A brand that is not valid UTF-8 is shown as none at all, not as replacement marks.
    if (!is_valid_utf8(brand)) brand = {};
    // A count of 0 gives MSG_UNKNOWN_CPU whatever the brand; otherwise the brand, emptied if it
    // failed the UTF-8 check, is trimmed of white space.
    info.cpu_model = count == 0 ? std::string(MSG_UNKNOWN_CPU) : std::string(trim_white_space(brand));
}

SystemInfo collect_system_info(const GpuSources& sources) {
    SystemInfo info;
    const platform::MemoryStatus memory = platform::memory_status();
    // When the memory reading fails, the three memory figures keep SystemInfo's defaults, while
    // processors and GPUs are still read.
    if (memory.ok) set_memory_figures(info, memory.total_bytes, memory.available_bytes);
    const platform::ProcessorInfo processors = platform::processor_info();
    set_processor_figures(info, processors.count, processors.brand);
    info.gpus = query_gpus(sources);
    return info;
}

CallOutcome handle_get_system_info(const Payload&, const CommandContext&) {
    // A call that finds a reading under way takes its answer (see shared_run.hpp).
    static SharedRun<SystemInfo> reading;
    // No GPU sources are passed here, so collect_system_info runs with its default sources.
    return answer_json(to_json(reading.get([] { return collect_system_info(); })));
}

}  // namespace orvane::core
