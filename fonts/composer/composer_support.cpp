/*
 * Wraps engine objects for the composer: a constant paint and the glyph buffer of a text object.
 * TLTextRef looks up the text methods once when constructed, and GetGlyphs uses them to fill a
 * SharedBufferHolder, which keeps its reference until Reset or destruction.
 */
#include "fonts/composer/composer_support.h"

#include "engines/core/miv_error.h"
#include "engines/core/shared_buffer.h"
#include "engines/generated/core_tables.h"
#include "engines/generated/tl_tables.h"
#include "engines/grv/grv_factories.h"
#include "engines/tl/tl_method_lists.h"
#include "platform/broker/tl_text_procs.h"

namespace composer {

CGRVConstantPaint::CGRVConstantPaint(MIVContainerHandle color_space, const float* values)
    : CGRVPaint(GRVNewConstantServer(color_space, values), true) {}

SharedBufferHolder::~SharedBufferHolder() { Reset(); }

void SharedBufferHolder::Reset() noexcept {
  if (handle) {
    MIVSharedBuffReleaseProc release = nullptr;
    // The destructor runs through here, so an exception from the table lookup must not escape. The
    // fields are cleared in either case, which makes a second Reset harmless.
    try {
      MIVTableRef table = EnsureMIVSharedBuffInterface();
      if (table) release = MIVProcAs<MIVSharedBuffReleaseProc>(table[MIVSharedBuffInterfaceSel::Release]);
    } catch (...) {
      release = nullptr;
    }
    if (release) release(handle);
  }
  handle = nullptr;
  data = nullptr;
  size = 0;
}

TLTextRef::TLTextRef(MIVContainerHandle text) : text_(text) {
  methods_ = MIV_T_NMT::MIVRequireMethods(TLTextMethodList(), text_.Container());
}

void TLTextRef::GetGlyphs(SharedBufferHolder* holder) const {
  auto get = MIVProcAs<TLTextGetGlyphsMethod>(
      methods_.Method(text_.Container(), TLTextInterface::GetGlyphs));
  if (!get) MIV_T_NMT::ThrowInvalidContainer();
  MIVSharedBufferHandle glyphs = nullptr;
  uint32_t count = 0;
  TLWord w3 = 0, w4 = 0;
  if (MIVErrorHandle error = get(text_.Container(), &glyphs, &count, &w3, &w4)) ThrowMIVErrorHandle(error);
  // Comes after the error check, so a failed call leaves the holder's previous buffer in place.
  holder->Reset();
  if (!glyphs) return;
  MIVTableRef table = EnsureMIVSharedBuffInterface();
  auto add_ref = MIVProcAs<MIVSharedBuffAddRefProc>(table[MIVSharedBuffInterfaceSel::AddRef]);
  auto buffer = MIVProcAs<MIVSharedBuffGetBufferProc>(table[MIVSharedBuffInterfaceSel::GetBuffer]);
  auto size = MIVProcAs<MIVSharedBuffGetSizeProc>(table[MIVSharedBuffInterfaceSel::GetSize]);
  // The holder takes a reference of its own, the one Reset gives back; data is to be used only
  // while it is held.
  holder->handle = add_ref(glyphs);
  holder->data = buffer(glyphs);
  holder->size = size(glyphs);
}

}  // namespace composer
