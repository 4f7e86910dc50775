// The stand-in font engine's text lists, and what a text object keeps of its making.
#include <cstring>
#include <memory>
#include <vector>

#include "platform/broker/tl_text_procs.h"
#include "platform/broker/src/font_engine.h"

namespace miv_broker::font_engine {
namespace {

// Keeps an ordered list of text objects behind container handles, fills in what a text remembers
// of its making, and lets tests read that back. RegisterTextLists puts the list procs in the
// broker's tables; a caller makes an empty list first, adds texts, then asks for the count and for
// texts by index. KeepTextDetails writes fields of a Text that the two exported test functions
// later copy out.
constexpr const char* kTextListClass = "TLTextListClass";

struct TextList : Counted {
  std::vector<std::unique_ptr<HeldContainer>> texts;
};

// Clears the result before the Armed check, so a call that ends there leaves a null handle.
MIVErrorHandle NewEmptyTextList(TLOut out) {
  if (out == nullptr) return TLError("no result address", 3);
  *out = nullptr;
  if (MIVErrorHandle e = Armed("TLNewTextListEmptyProc")) return e;
  return CreateBuiltInContainer(out, kTextListClass, std::make_unique<TextList>());
}

// Checks both handles before the list changes, so a refused call adds nothing. The same text may
// be added twice and then counts twice.
MIVErrorHandle AddText(MIVContainerHandle list, MIVContainerHandle text) {
  if (MIVErrorHandle e = Armed("TLTextListAddTextProc")) return e;
  TextList* l = Get<TextList>(list);
  if (l == nullptr) return TLError("not a text list", 3);
  if (Get<Text>(text) == nullptr) return TLError("not a text", 3);
  l->texts.push_back(std::make_unique<HeldContainer>(text));
  return nullptr;
}

MIVErrorHandle GetNumText(MIVContainerHandle list, int32_t* count) {
  TextList* l = Get<TextList>(list);
  if (l == nullptr || count == nullptr) return TLError("not a text list", 3);
  *count = static_cast<int32_t>(l->texts.size());
  return nullptr;
}

// Index counts from 0 in the order of adding. No reference is added for the caller.
MIVErrorHandle GetNthText(MIVContainerHandle list, TLWord index, MIVContainerHandle* text) {
  TextList* l = Get<TextList>(list);
  if (l == nullptr || text == nullptr) return TLError("not a text list", 3);
  if (index >= l->texts.size()) return TLError("no such text", 3);
  *text = l->texts[index]->handle;
  return nullptr;
}

MIVErrorHandle NotAvailable() { return TLError("not available in this engine", 9); }

}  // namespace

// Expects a text that holds no encoding yet, since an earlier handle would be overwritten without
// a release.
void KeepTextDetails(Text& text, MIVContainerHandle encoding, uint8_t writingMode,
                     const float* design, TLWord axisCount, TLWord flags) {
  // A handle that is not an encoding is passed over without an error, and the text's encoding
  // stays as it was.
  if (Get<Encoding>(encoding)) {
    text.encoding.handle = encoding;
    AddRefContainer(encoding);
  }
  text.writingMode = writingMode;
  text.flags = flags;
  if (design && axisCount > 0) {
    // At most 4 axis values are kept, the limit for the copy below: an axisCount of 6 stores 4 and
    // drops the last two.
    text.axisCount = axisCount > 4 ? 4 : static_cast<int32_t>(axisCount);
    std::memcpy(text.design, design, sizeof(float) * static_cast<size_t>(text.axisCount));
  }
}

void RegisterTextLists() {
  Register("TLNewTextListInterface", "NewEmptyTextList", "TLNewTextListEmptyProc",
           P(&NewEmptyTextList));
  Register(kTextListClass, "AddText", "TLTextListAddTextProc", P(&AddText));
  Register(kTextListClass, "GetNumText", "TLTextListGetNumTextProc", P(&GetNumText));
  Register(kTextListClass, "GetNthText", "TLTextListGetNthTextProc", P(&GetNthText));
  Register(kTextListClass, "HasSyntheticBold", "TLTextListHasSyntheticBold", P(&NotAvailable));
  Register(kTextListClass, "GetTextImage", "TLTextListGetTextImageV2", P(&NotAvailable));
}

}  // namespace miv_broker::font_engine

using namespace miv_broker::font_engine;

extern "C" {

// Returns 0 and leaves info untouched for a bad handle. The font and encoding handles come without
// a reference for the caller.
int32_t TLStandInTestDescribeText(MIVContainerHandle text, TLStandInTextInfo* info) {
  Text* t = Get<Text>(text);
  if (t == nullptr || info == nullptr) return 0;
  info->font = t->font.handle;
  info->encoding = t->encoding.handle;
  std::memcpy(info->matrix, t->matrix, sizeof info->matrix);
  info->writingMode = t->writingMode;
  info->axisCount = t->axisCount;
  std::memcpy(info->designVector, t->design, sizeof info->designVector);
  info->flags = t->flags;
  info->glyphCount = static_cast<int32_t>(t->glyphs.size());
  return 1;
}

// Each result address may be null when the caller does not want that value.
int32_t TLStandInTestTextGlyph(MIVContainerHandle text, int32_t index, uint32_t* glyph, float* x,
                               float* y) {
  Text* t = Get<Text>(text);
  if (t == nullptr || index < 0 || static_cast<size_t>(index) >= t->glyphs.size()) return 0;
  const PlacedGlyph& g = t->glyphs[static_cast<size_t>(index)];
  if (glyph) *glyph = g.id;
  if (x) *x = g.x;
  if (y) *y = g.y;
  return 1;
}

}  // extern "C"
