#pragma once
// Memory and processor figures of this machine, read afresh at every call.

#include <cstdint>
#include <string>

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

}  // namespace orvane::platform
