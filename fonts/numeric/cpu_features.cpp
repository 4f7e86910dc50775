/*
 * Decodes CPUID registers into one record during static initialisation and hands out a reference
 * to it afterwards. ProbeCPUFeatures gathers the leaves, and DecodeCPUFeatures interprets them
 * without running CPUID, so it also works on leaves filled in by hand. FPModeGuard consults the
 * record before touching the SSE control register.
 */
#include "fonts/numeric/cpu_features.h"

#include <cpuid.h>

#include <cstring>

namespace {

int32_t Architecture() {
#if defined(__x86_64__)
  return kCPUArchitectureAMD64;
#else
  return kCPUArchitectureX86;
#endif
}

CPUFeatures gFeatures = [] {
  CPUFeatures f{};
  InitCPUFeatures(f);
  return f;
}();

}  // namespace

CPUFeatures DecodeCPUFeatures(const CPUIDLeaves& l, int32_t architecture) {
  CPUFeatures f{};
  f.architecture = architecture;
  if (l.maxExtendedLeaf <= 0x80000000u) return f;
  const bool intel = std::strcmp(l.vendor, "GenuineIntel") == 0;
  const bool amd = std::strcmp(l.vendor, "AuthenticAMD") == 0;
  // Other vendors keep all feature flags false; the architecture is already set by then.
  if (!intel && !amd) return f;
  if (amd) f.amd3DNow = (l.extendedLeaf1Edx >> 31) & 1;
  f.sse = (l.leaf1Edx >> 25) & 1;
  f.sse2 = (l.leaf1Edx >> 26) & 1;
  f.sse3 = l.leaf1Ecx & 1;
  f.mmx = (l.leaf1Edx >> 23) & 1;
  return f;
}

// Linux has no processor-feature query of its own: the features come from CPUID.
CPUFeatures ProbeCPUFeatures() {
  CPUIDLeaves l{};
  unsigned a = 0, b = 0, c = 0, d = 0;
  l.maxExtendedLeaf = __get_cpuid_max(0x80000000u, nullptr);
  if (__get_cpuid(0, &a, &b, &c, &d)) {
    // EBX, EDX, ECX is the order that spells the name. The thirteenth byte stays zero from the
    // initialiser and ends the string for strcmp.
    std::memcpy(l.vendor, &b, 4);
    std::memcpy(l.vendor + 4, &d, 4);
    std::memcpy(l.vendor + 8, &c, 4);
  }
  if (__get_cpuid(1, &a, &b, &c, &d)) {
    l.leaf1Edx = d;
    l.leaf1Ecx = c;
  }
  if (l.maxExtendedLeaf > 0x80000000u && __get_cpuid(0x80000001u, &a, &b, &c, &d))
    l.extendedLeaf1Edx = d;
  return DecodeCPUFeatures(l, Architecture());
}

void InitCPUFeatures(CPUFeatures& record) { record = ProbeCPUFeatures(); }

const CPUFeatures& ProcessCPUFeatures() { return gFeatures; }
