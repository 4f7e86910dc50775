/*
 * Fetches glyph descriptions of Type 3 text through the text's method table. The two public calls
 * differ only in the method number they pass to one shared helper, which looks the method up,
 * calls it and wraps the engine's list in a holder.
 */
#include "engines/tl/tl_text_client.h"

#include "engines/core/miv_error.h"
#include "engines/tl/tl_method_lists.h"
#include "platform/broker/tl_text_procs.h"

TLTextClient::TLTextClient(MIVContainerHandle text)
    : MIV_T_NMT::MIVVTabClient(text, TLTextMethodList()) {}

MIV_T_NMT::CGRVDisplayList TLTextClient::GetNthType3GlyphDesc(TLWord index,
                                                              int32_t* value) const {
  return Type3GlyphDesc(TLTextInterface::GetNthType3GlyphDesc, index, value);
}

MIV_T_NMT::CGRVDisplayList TLTextClient::GetNthType3GlyphDescV2(TLWord index,
                                                                int32_t* value) const {
  return Type3GlyphDesc(TLTextInterface::GetNthType3GlyphDescV2, index, value);
}

MIV_T_NMT::CGRVDisplayList TLTextClient::Type3GlyphDesc(int32_t method, TLWord index,
                                                        int32_t* value) const {
  auto get = MIVProcAs<TLTextGetNthType3GlyphDescMethod>(Method(method));
  if (get == nullptr) MIV_T_NMT::ThrowMissingInterface();
  MIVContainerHandle list = nullptr;
  int32_t word = 0;
  if (MIVErrorHandle error = get(Container(), index, &list, &word)) ThrowMIVErrorHandle(error);
  // The text keeps the list; the holder takes a reference of its own.
  MIV_T_NMT::CGRVDisplayList held = list ? MIV_T_NMT::CGRVDisplayList(list)
                                         : MIV_T_NMT::CGRVDisplayList();
  // Written last, after the steps that can throw, so a failed call leaves the caller's value
  // alone; a null pointer means the value is not wanted.
  if (value) *value = word;
  return held;
}
