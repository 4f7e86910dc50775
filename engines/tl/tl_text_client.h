// A text object of the font engine held with the methods of its class (TLTextInterface), and
// the operations built on those methods that no code on the export road needs.
#pragma once

#include <cstdint>

#include "engines/core/vtab_cache.h"
#include "engines/grv/grv_clients.h"
#include "platform/broker/tl_procs.h"

class TLTextClient : public MIV_T_NMT::MIVVTabClient {
 public:
  // Takes a reference of its own on text ("invalid container" when the broker refuses it or
  // the methods of its class cannot be fetched).
  explicit TLTextClient(MIVContainerHandle text);

  // Glyph description index of a text of a Type 3 font (method GetNthType3GlyphDesc, or
  // GetNthType3GlyphDescV2 for the second form): the display list, held with a reference of its
  // own (empty when the engine gives none), and the value that goes with it through value. The
  // engine's error is thrown; value is then left as it was.
  MIV_T_NMT::CGRVDisplayList GetNthType3GlyphDesc(TLWord index, int32_t* value) const;
  MIV_T_NMT::CGRVDisplayList GetNthType3GlyphDescV2(TLWord index, int32_t* value) const;

 private:
  MIV_T_NMT::CGRVDisplayList Type3GlyphDesc(int32_t method, TLWord index, int32_t* value) const;
};
