// The stand-in font engine's module entry points: start, query and stop.
#include <cstring>
#include <string>

#include "platform/broker/tl_engine_module.h"

namespace {

// present tells a path that was null from one that was an empty string.
struct ModuleState {
  bool started = false;
  bool refuse = false;
  bool hadPaths = false;
  int32_t starts = 0;
  bool present[5] = {};
  std::u16string paths[5];
};

// Built on first use, so the entry points below can be called before any start.
ModuleState& M() {
  static ModuleState state;
  return state;
}

std::string Utf8(const std::u16string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t c = s[i];
    // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The increment of i consumes the
    // second unit.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size()) c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace

extern "C" {

int32_t TLEngineModuleStart(MIVGetProcPtr getProc, uintptr_t, uintptr_t,
                            const TLEnginePaths* paths) {
  ModuleState& m = M();
  // A refused start returns 0 before anything is changed, so the state of an earlier start stays.
  if (getProc == nullptr || m.refuse) return 0;
  ++m.starts;
  m.started = true;
  m.hadPaths = paths != nullptr;
  // Each accepted start replaces all five entries, so null paths clear the earlier ones. The
  // strings are copied.
  for (int i = 0; i < 5; ++i) {
    m.present[i] = paths && paths->paths[i];
    m.paths[i] = m.present[i] ? std::u16string(paths->paths[i]) : std::u16string();
  }
  return 1;
}

uint32_t TLEngineModuleQuery(void) { return M().started ? 0x00010000u : 0u; }

// Clears just the flag; the start count and paths can still be read afterwards.
void TLEngineModuleStop(void) { M().started = false; }

void TLStandInTestEngineRefuseStart(int32_t refuse) { M().refuse = refuse != 0; }
int32_t TLStandInTestEngineStarted(void) { return M().started ? 1 : 0; }
int32_t TLStandInTestEngineStarts(void) { return M().starts; }
int32_t TLStandInTestEngineHadPaths(void) { return M().hadPaths ? 1 : 0; }

// Returns the full UTF-8 length without the terminator, or -1 for a bad index or absent path. A
// 10-byte path with size 8 copies 7 bytes and a zero and returns 10, which shows the caller it was
// cut.
int32_t TLStandInTestEnginePath(int32_t n, char* buffer, int32_t size) {
  if (n < 0 || n > 4) return -1;
  const ModuleState& m = M();
  if (!m.present[n]) return -1;
  const std::string text = Utf8(m.paths[n]);
  if (buffer && size > 0) {
    // The cut counts bytes, so it may split a multi-byte character.
    const size_t k = text.size() < static_cast<size_t>(size - 1) ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), k);
    buffer[k] = 0;
  }
  return static_cast<int32_t>(text.size());
}

}  // extern "C"
