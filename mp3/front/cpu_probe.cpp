/*
 * Reads the processor's CPUID words once into a shared record and answers numbered queries from
 * it. cpu_query triggers the reading on first use, while cpu_query_record works on whatever record
 * it is given and touches no shared state. The record's status drives this: 0 means not read yet,
 * 1 means usable, and -1 means the platform has no CPUID.
 */
#include "mp3/front/cpu_probe.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define PELAGON_HAVE_CPUID 1
#endif

namespace mp3 {
namespace {

CpuIdentification g_id;

uint32_t bit(uint32_t word, int32_t b) { return (word >> b) & 1u; }

enum Vendor : int32_t { kOther = 0, kAmd = 1, kIntel = 2, kCyrix = 3, kCentaur = 4 };

int32_t vendor_of(const CpuIdentification& id) {
  static const char* const names[] = {"AuthenticAMD", "GenuineIntel", "CyrixInstead", "CentaurHauls"};
  for (int32_t i = 0; i < 4; ++i) {
    // The vendor text is 12 bytes without a terminator, hence memcmp; i + 1 works because names
    // follows the order of Vendor.
    if (std::memcmp(id.vendor, names[i], 12) == 0) return i + 1;
  }
  return kOther;
}

// Maps vendor, family and model to a class number, or 0 when the combination is not listed. An
// Intel signature of 0x673 has family 6 and model 7 and gives 19.
int32_t model_class(const CpuIdentification& id) {
  const int32_t family = static_cast<int32_t>((id.signature >> 8) & 15u);
  const int32_t model = static_cast<int32_t>((id.signature >> 4) & 15u);
  switch (vendor_of(id)) {
    case kAmd:
      if (family == 4) return 1;
      if (family == 5) {
        if (model <= 3) return 2;
        if (model <= 7) return 3;
        if (model == 8) return 4;
        return 5;
      }
      if (family == 6) return 6;
      return 0;
    case kIntel:
      if (family == 4) {
        static const int32_t classes[] = {7, 7, 8, 9, 10, 11, 0, 12, 13};
        // The bound on model protects the nine-entry table, as the field can reach 15.
        return model <= 8 ? classes[model] : 0;
      }
      if (family == 5) {
        if (model >= 1 && model <= 3) return 14;
        return model == 4 ? 15 : 0;
      }
      if (family == 6) {
        if (model == 1) return 16;
        if (model == 3 || model == 5) return 17;
        if (model == 6) return 18;
        if (model == 7) return 19;
      }
      return 0;
    default:
      return 0;
  }
}

int32_t byte_of(uint32_t word, int32_t index) { return static_cast<int32_t>((word >> (8 * index)) & 0xFFu); }

// Bit fields of the L2 words: {31-16, 15-12, 11-8, 7-0} for the cache, {31-28, 27-16, 15-12, 11-0}
// for the TLBs.
int32_t l2_cache_field(uint32_t w, int32_t f) {
  // For 0x02006140 the fields 0 to 3 are 512, 6, 1 and 64.
  switch (f) {
    case 0: return static_cast<int32_t>(w >> 16);
    case 1: return static_cast<int32_t>((w >> 12) & 15u);
    case 2: return static_cast<int32_t>((w >> 8) & 15u);
    default: return static_cast<int32_t>(w & 0xFFu);
  }
}
int32_t l2_tlb_field(uint32_t w, int32_t f) {
  switch (f) {
    case 0: return static_cast<int32_t>(w >> 28);
    case 1: return static_cast<int32_t>((w >> 16) & 0xFFFu);
    case 2: return static_cast<int32_t>((w >> 12) & 15u);
    default: return static_cast<int32_t>(w & 0xFFFu);
  }
}

// Answers queries 31 to 58, four to a word, from the highest field down: 31 reads the top byte of
// tlb_small and 34 the lowest. Other vendors get -1, while 0 can also mean that the group does not
// apply to this class.
int32_t cache_query(const CpuIdentification& id, int32_t q, bool amd, bool class6) {
  if (!amd) return -1;
  if (q <= 34) return class6 ? 0 : byte_of(id.tlb_small, 34 - q);
  if (q <= 38) return class6 ? byte_of(id.tlb_large, 38 - q) : 0;
  if (q <= 42) return class6 ? 0 : byte_of(id.l1_data, 42 - q);
  if (q <= 46) return class6 ? 0 : byte_of(id.l1_code, 46 - q);
  if (q <= 50) return class6 ? 0 : l2_cache_field(id.l2_cache, q - 47);
  if (q <= 54) return class6 ? l2_tlb_field(id.l2_tlb_large, q - 51) : 0;
  if (q <= 58) return class6 ? l2_tlb_field(id.l2_tlb_small, q - 55) : 0;
  return 0;
}

}  // namespace

int32_t cpuid_read() {
  // Clearing first leaves zeros in the words of leaves the processor does not offer.
  g_id = CpuIdentification{};
#if PELAGON_HAVE_CPUID
  unsigned a = 0, b = 0, c = 0, d = 0;
  __cpuid(0, a, b, c, d);
  const int32_t highest = static_cast<int32_t>(a);
  // CPUID returns the vendor text in the order EBX, EDX, ECX.
  std::memcpy(g_id.vendor, &b, 4);
  std::memcpy(g_id.vendor + 4, &d, 4);
  std::memcpy(g_id.vendor + 8, &c, 4);
  if (highest > 0) {
    __cpuid(1, a, b, c, d);
    g_id.signature = a;
    g_id.standard = d;
  }
  // Leaf 0x80000000 reports the highest extended leaf; a smaller answer skips the blocks below, so
  // no unsupported leaf is requested.
  __cpuid(0x80000000u, a, b, c, d);
  const uint32_t top = a > 0x80000006u ? 0x80000006u : a;
  if (top >= 0x80000006u) {
    __cpuid(0x80000006u, a, b, c, d);
    g_id.l2_tlb_large = a;
    g_id.l2_tlb_small = b;
    g_id.l2_cache = c;
  }
  if (top >= 0x80000005u) {
    __cpuid(0x80000005u, a, b, c, d);
    g_id.tlb_large = a;
    g_id.tlb_small = b;
    g_id.l1_data = c;
    g_id.l1_code = d;
  }
  if (top >= 0x80000001u) {
    __cpuid(0x80000001u, a, b, c, d);
    g_id.extended = d;
  }
  g_id.status = 1;
  return 1;
#else
  g_id.status = -1;
  return -1;
#endif
}

// Answers one query from a record; without status 1 everything is 0. Numbers outside the known
// ranges, such as 30, give 0 for AMD and -1 for other vendors.
int32_t cpu_query_record(const CpuIdentification& id, int32_t q) {
  if (id.status != 1) return 0;
  const int32_t vendor = vendor_of(id);
  const bool amd = vendor == kAmd;
  const int32_t unknown = amd ? 0 : -1;
  if (q == 0) return vendor;
  if (q == 1) return model_class(id);
  if (q == 4) return 1;
  if (q >= 5 && q <= 19) {
    // Bit 10 is skipped, so query 14 reads bit 9 and query 15 reads bit 11.
    static const int32_t bits[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15};
    return static_cast<int32_t>(bit(id.standard, bits[q - 5]));
  }
  switch (q) {
    case 20: return static_cast<int32_t>(bit(id.standard, 16));
    case 21: return static_cast<int32_t>(bit(id.standard, 17));
    // Either word may report this feature, so one set bit is enough.
    case 22: return static_cast<int32_t>(bit(id.standard, 25) | bit(id.extended, 22));
    case 23: return static_cast<int32_t>(bit(id.standard, 23));
    case 24: return static_cast<int32_t>(bit(id.standard, 24));
    case 25: return static_cast<int32_t>(bit(id.extended, 30));
    case 26: return static_cast<int32_t>(bit(id.extended, 31));
    case 27: return static_cast<int32_t>(bit(id.extended, 22));
    case 28: return static_cast<int32_t>(bit(id.standard, 25));
    case 29: return static_cast<int32_t>(bit(id.standard, 26));
    default: break;
  }
  if (q >= 31 && q <= 58) return cache_query(id, q, amd, model_class(id) == 6);
  return unknown;
}

int32_t cpu_query(int32_t q) {
  // A status of -1 does not cause another attempt, and an injected record with a nonzero status
  // stays in place.
  if (g_id.status == 0) cpuid_read();
  return cpu_query_record(g_id, q);
}

int32_t cpu_feature(int32_t index) {
  // Indexes 0 to 3 stand for bits 0, 23, 25 and 26 of the standard word. The queries run before
  // the range check, so even a bad index triggers the first reading.
  const int32_t answers[4] = {cpu_query(5), cpu_query(23), cpu_query(28), cpu_query(29)};
  if (index < 0 || index > 3) return 0;
  return answers[index] != 0 ? 1 : 0;
}

void cpu_probe_inject(const CpuIdentification& id) { g_id = id; }
// Status returns to 0, so the next cpu_query reads the real processor again.
void cpu_probe_reset() { g_id = CpuIdentification{}; }

}  // namespace mp3
