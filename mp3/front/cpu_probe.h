#pragma once
// Processor identification through CPUID, read once and answered by numbered queries. The encoder
// uses cpu_feature only; the other queries describe vendor, model class and cache geometry.
#include <cstdint>

namespace mp3 {

// The raw words of the identification, as CPUID reports them.
struct CpuIdentification {
  int32_t status = 0;        // 0 not read, 1 read, -1 no CPUID instruction
  char vendor[16] = {};      // leaf 0: EBX, EDX, ECX, then a zero word
  uint32_t signature = 0;    // leaf 1 EAX
  uint32_t standard = 0;     // leaf 1 EDX
  uint32_t extended = 0;     // leaf 0x80000001 EDX
  uint32_t tlb_large = 0;    // 0x80000005 EAX
  uint32_t tlb_small = 0;    // 0x80000005 EBX
  uint32_t l1_data = 0;      // 0x80000005 ECX
  uint32_t l1_code = 0;      // 0x80000005 EDX
  uint32_t l2_tlb_large = 0; // 0x80000006 EAX
  uint32_t l2_tlb_small = 0; // 0x80000006 EBX
  uint32_t l2_cache = 0;     // 0x80000006 ECX
};

// Fills the process's record from the processor: 1, or -1 where there is no CPUID.
int32_t cpuid_read();
// Answers query q (see cpu_probe.cpp for the numbering); reads the record on first use.
int32_t cpu_query(int32_t q);
// 0 floating-point unit, 1 MMX, 2 SSE, 3 SSE2: 1 or 0; any other index 0.
int32_t cpu_feature(int32_t index);

// Answers a query from a given record (what cpu_query does on the process's record).
int32_t cpu_query_record(const CpuIdentification& id, int32_t q);
// Replaces the process's record (tests inject processors this way); cpu_probe_reset rereads.
void cpu_probe_inject(const CpuIdentification& id);
void cpu_probe_reset();

}  // namespace mp3
