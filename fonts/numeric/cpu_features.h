// The processor's vector features, recorded once while the program loads.
#pragma once

#include <cstdint>

struct CPUFeatures {
  bool mmx, sse, sse2, sse3, amd3DNow;
  int32_t architecture;  // the operating system's processor architecture code
};

// Architecture codes, as the Windows system information reports them.
enum : int32_t { kCPUArchitectureX86 = 0, kCPUArchitectureAMD64 = 9 };

// The registers the probe reads.
struct CPUIDLeaves {
  uint32_t maxExtendedLeaf;  // EAX of leaf 0x80000000
  char vendor[13];           // EBX, EDX, ECX of leaf 0
  uint32_t leaf1Edx, leaf1Ecx;
  uint32_t extendedLeaf1Edx;  // EDX of leaf 0x80000001
};

// The features the leaves report (Intel and AMD only; 3DNow for AMD only).
CPUFeatures DecodeCPUFeatures(const CPUIDLeaves& leaves, int32_t architecture);
CPUFeatures ProbeCPUFeatures();
void InitCPUFeatures(CPUFeatures& record);
const CPUFeatures& ProcessCPUFeatures();
