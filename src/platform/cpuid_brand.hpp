#pragma once
// The processor's own brand string, read with the CPUID instruction.

#include <string>

namespace orvane::platform {

// The 48 bytes of leaves 0x80000002..4, cut at the first NUL. False when the processor
// has no CPUID brand (not x86, or the leaves are missing); `brand` is then untouched.
bool cpuid_brand(std::string& brand);

}  // namespace orvane::platform
