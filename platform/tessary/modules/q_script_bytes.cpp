// Module Q: byte kinds of texts in a font's writing script.
#include "platform/tessary/mod_q.h"

QX_API int32_t Q_CharByteFromScript(const char* text, int32_t index, int32_t script) {
  if (!text || index < 0) return Q_CharKind_INVALID;
  int32_t at = 0;
  int32_t kind = Q_CharKind_SINGLE;
  // Walk from the start: a byte's kind depends on whether a lead byte precedes it.
  while (at <= index) {
    const auto byte = static_cast<uint8_t>(text[at]);
    if (byte == 0) return Q_CharKind_END;
    const bool lead = script != 0 && byte >= 0x81 && byte <= 0xFE && text[at + 1] != '\0';
    if (!lead) {
      kind = Q_CharKind_SINGLE;
      ++at;
      continue;
    }
    if (at == index) return Q_CharKind_LEAD;
    if (at + 1 == index) return Q_CharKind_TRAIL;
    at += 2;
  }
  return kind;
}
