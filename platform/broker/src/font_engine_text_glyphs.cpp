// Methods of text objects about their glyphs (tl_text_procs.h). GetGlyphs "TLTextGetGlyphsV2":
// (text, out glyph buffer, out glyph count, two out words set to 0). The buffer holds one record
// of 12 bytes per glyph, as NewText takes them: glyph id (uint32), x and y (floats, ems); it is
// made on first use and kept by the text, so it comes without a reference for the caller. A
// text without glyphs gives buffer 0. The Type 3 glyph descriptions: the engine's fonts are all
// outline fonts, so a text has none.
#include <cstring>

#include "platform/broker/miv_broker.h"
#include "platform/broker/miv_core_procs.h"
#include "platform/broker/src/font_engine.h"

namespace miv_broker::font_engine {
namespace {

template <typename F>
F SharedBufferProc(const char* selector, const char* name) {
  return reinterpret_cast<F>(MIVBrokerGetProc("MIVSharedBuffInterface", selector, name));
}

MIVErrorHandle GetGlyphs(MIVContainerHandle handle, MIVSharedBufferHandle* buffer, uint32_t* count, TLWord* w3,
                         TLWord* w4) {
  if (buffer) *buffer = nullptr;
  if (count) *count = 0;
  if (w3) *w3 = 0;
  if (w4) *w4 = 0;
  if (MIVErrorHandle e = Armed("TLTextGetGlyphsV2")) return e;
  Text* text = Get<Text>(handle);
  if (!text || !buffer) return TLError("bad text", 3);
  if (count) *count = static_cast<uint32_t>(text->glyphs.size());
  if (text->glyphs.empty()) return nullptr;
  if (!text->glyphBuffer.handle) {
    auto make = SharedBufferProc<MIVSharedBuffNewBufferProc>("NewBuffer", "MIVSharedBuffNewBufferV2Proc");
    auto memory = SharedBufferProc<MIVSharedBuffGetBufferProc>("GetBuffer", "MIVSharedBuffGetBufferProc");
    const auto bytes = static_cast<uint32_t>(text->glyphs.size() * 12);
    MIVSharedBufferHandle made = make(bytes, nullptr, nullptr, 0);
    if (!made) return TLError("no memory for the glyphs", 1);
    auto* out = static_cast<uint8_t*>(memory(made));
    for (size_t i = 0; i < text->glyphs.size(); ++i) {
      std::memcpy(out + i * 12, &text->glyphs[i].id, 4);
      std::memcpy(out + i * 12 + 4, &text->glyphs[i].x, 4);
      std::memcpy(out + i * 12 + 8, &text->glyphs[i].y, 4);
    }
    text->glyphBuffer.handle = made;
  }
  *buffer = text->glyphBuffer.handle;
  return nullptr;
}

MIVErrorHandle GetNumType3GlyphDescs(MIVContainerHandle handle, int32_t* count) {
  if (MIVErrorHandle e = Armed("TLTextGetNumType3GlyphDescs")) return e;
  if (!Get<Text>(handle) || !count) return TLError("bad text", 3);
  *count = 0;
  return nullptr;
}

template <const char* kName>
MIVErrorHandle GetNthType3GlyphDesc(MIVContainerHandle handle, TLWord, MIVContainerHandle* list,
                                    int32_t* value) {
  if (MIVErrorHandle e = Armed(kName)) return e;
  if (!Get<Text>(handle) || !list || !value) return TLError("bad text", 3);
  return TLError("no such Type 3 glyph description", 3);
}

constexpr char kNth[] = "TLTextGetNthType3GlyphDesc";
constexpr char kNthV2[] = "TLTextGetNthType3GlyphDescV2";

}  // namespace

TextGlyphBuffer::~TextGlyphBuffer() {
  if (!handle) return;
  if (auto release = SharedBufferProc<MIVSharedBuffReleaseProc>("Release", "MIVSharedBuffReleaseProc")) release(handle);
}

void RegisterTextGlyphs() {
  Register("TLTextClass", "GetGlyphs", "TLTextGetGlyphsV2", P(&GetGlyphs));
  Register("TLTextClass", "GetNumType3GlyphDescs", "TLTextGetNumType3GlyphDescs",
           P(&GetNumType3GlyphDescs));
  Register("TLTextClass", "GetNthType3GlyphDesc", kNth, P(&GetNthType3GlyphDesc<kNth>));
  Register("TLTextClass", "GetNthType3GlyphDescV2", kNthV2, P(&GetNthType3GlyphDesc<kNthV2>));
}

}  // namespace miv_broker::font_engine
