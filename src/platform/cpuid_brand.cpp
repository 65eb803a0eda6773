/*
 * Reads the brand string through whichever CPUID intrinsic the compiler offers; on other targets
 * cpuid_brand answers false without touching its argument.
 */
#include "platform/cpuid_brand.hpp"

#include <cstring>

#if defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
#include <intrin.h>
#define ORVANE_CPUID_MSVC 1
#elif defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define ORVANE_CPUID_GNU 1
#endif

namespace orvane::platform {

namespace {

#if defined(ORVANE_CPUID_MSVC) || defined(ORVANE_CPUID_GNU)
// Fills regs with EAX, EBX, ECX and EDX in that order, the order in which the brand bytes are
// copied out.
void cpuid(unsigned leaf, unsigned regs[4]) {
#ifdef ORVANE_CPUID_MSVC
    int out[4] = {0, 0, 0, 0};
    __cpuid(out, static_cast<int>(leaf));
    for (int i = 0; i < 4; ++i) regs[i] = static_cast<unsigned>(out[i]);
#else
    __cpuid(leaf, regs[0], regs[1], regs[2], regs[3]);
#endif
}
#endif

}  // namespace

bool cpuid_brand(std::string& brand) {
#if defined(ORVANE_CPUID_MSVC) || defined(ORVANE_CPUID_GNU)
    unsigned regs[4] = {0, 0, 0, 0};
    cpuid(0x80000000u, regs);
    // Leaf 0x80000000 reports the highest extended leaf; below 0x80000004 the three brand leaves
    // are not all present.
    if (regs[0] < 0x80000004u) return false;
    char bytes[48];
    for (unsigned leaf = 0; leaf < 3; ++leaf) {
        cpuid(0x80000002u + leaf, regs);
        std::memcpy(bytes + leaf * 16, regs, 16);
    }
    // The scan stops at 48 bytes, so a brand that fills them all without a NUL is still bounded.
    std::size_t len = 0;
    while (len < sizeof bytes && bytes[len] != '\0') ++len;
    brand.assign(bytes, len);
    return true;
#else
    (void)brand;
    return false;
#endif
}

}  // namespace orvane::platform
