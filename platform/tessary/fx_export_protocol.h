// The private export protocol of the host's path-text, audio waveform and audio spectrum
// effects ("KRVN Path Text", "KRVN AudWave", "KRVN AudSpect"): command records sent through
// QXGP_EffectSuite1::EffectCallGeneric, answered by the effect in the same record.
#pragma once

#include <stdint.h>
#include <string.h>

#include "platform/tessary/qx_types.h"

// ---- path text: a 140-byte record, zero-filled before every command ----
// Offset 0: command (32-bit); 4: item index (commands 7, 8, 10, 11); 8..139: the answer, packed
// little-endian without alignment:
//   1 handshake      16-bit at 8: 1 = accepted
//   2 font           at 8: the font dictionary (MIVContainerHandle). On this 64-bit platform the
//                    handle is an address and takes 8 bytes at 8, where the 32-bit layout had a
//                    32-bit word: a deliberate layout change shared by this host and its plug-ins.
//   3 style          16-bit at 8: mode (1 fill, 2 stroke, 3 fill over stroke, 4 stroke over fill);
//                    double at 10: stroke width (pixels); bytes 18..21: stroke alpha, red, green, blue
//   4 options        32-bit at 8: a value that makes the effect's look approximate when not 0;
//                    byte at 12: composite on original
//   5 item list      32-bit at 8: number of characters
//   6 fill colour    bytes 8..11: alpha, red, green, blue
//   7 character      bytes 8..11: the character's code bytes (encoding kind 3); 32-bit at 12: length
//   8 matrix         sixteen doubles at 8: the character's 4x4 matrix (row vectors); float at 136:
//                    its opacity 0..1
//   9 font size      32-bit at 8: 16.16 fixed pixels
//  10 position       doubles at 8 and 16: x, y (layer pixels)
//  11 layout flags   byte at 8: vertical; byte at 9: rotated
enum {
  kPathTextHandshake = 1,
  kPathTextFont = 2,
  kPathTextStyle = 3,
  kPathTextOptions = 4,
  kPathTextItemList = 5,
  kPathTextFillColor = 6,
  kPathTextCharacter = 7,
  kPathTextCharMatrix = 8,
  kPathTextFontSize = 9,
  kPathTextCharPosition = 10,
  kPathTextLayoutFlags = 11,
};

typedef struct EffectExportCommand {
  uint8_t bytes[140];
} EffectExportCommand;

#ifdef __cplusplus
// Packed fields of the record.
template <class T>
inline T EffectField(const EffectExportCommand& r, size_t offset) {
  T v;
  memcpy(&v, r.bytes + offset, sizeof v);
  return v;
}
template <class T>
inline void SetEffectField(EffectExportCommand& r, size_t offset, T v) {
  memcpy(r.bytes + offset, &v, sizeof v);
}
static_assert(sizeof(EffectExportCommand) == 140, "the path-text record is 140 bytes");
#endif

// ---- audio waveform and spectrum ----
// Called once per line segment during command 2: colour bytes alpha, red, green, blue; width and
// coordinates in layer pixels; the context the record carried. A non-zero result stops the
// drawing and is the command's result.
typedef QXErr (*EffectLineCallback)(const uint8_t* color, double width, double x1, double y1, double x2, double y2,
                                    void* context);

enum { kEffectDrawHandshake = 1, kEffectDrawLines = 2 };

// The 32-bit layout was 16 bytes: command, context, callback, answer, each at a 4-byte step. The
// context and the callback are addresses, so here they are pointer-sized and naturally aligned:
// command at 0, context at 8, callback at 16, answer (16-bit, 1 = version accepted) at 24; a
// deliberate layout change shared by this host and its plug-ins.
typedef struct EffectDrawCommand {
  int32_t command;
  void* context;
  EffectLineCallback callback;
  int16_t answer;
} EffectDrawCommand;
