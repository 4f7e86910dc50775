// The per-class method caches of the font engine's per-object interfaces (texts, text lists,
// text lists with matrices, PostScript emitters). Shut-down frees them with the other lazy
// objects. Text clients are MIVVTabClient objects built over these lists.
#pragma once

#include "engines/core/vtab_cache.h"
#include "engines/generated/tl_tables.h"

MIV_T_NMT::TDelVTabList& TLTextMethodList();
MIV_T_NMT::TDelVTabList& TLTextListMethodList();
MIV_T_NMT::TDelVTabList& TLTextWithCTMListMethodList();
MIV_T_NMT::TDelVTabList& TLPSEmitterMethodList();

// The per-object interfaces by the names the font client gives them (their lists' names without
// "_t_"): the selectors of a text's methods are TLTextInterface::GetOutlines and so on.
namespace TLTextInterface = TLTextMethodsSel;
namespace TLTextListInterface = TLTextListMethodsSel;
namespace TLTextWithCTMListInterface = TLTextWithCTMListMethodsSel;
namespace TLPSEmitterInterface = TLPSEmitterMethodsSel;
