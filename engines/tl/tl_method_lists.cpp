/*
 * Holds one method cache per interface, each built from that interface's method count and loader,
 * and hands out references to them.
 */
#include "engines/tl/tl_method_lists.h"

#include "engines/linked_lazy_objects.h"

namespace {

MIV_T_NMT::TDelVTabList gText(kTLTextMethodsCount, &LoadTLTextMethods);
MIV_T_NMT::TDelVTabList gTextList(kTLTextListMethodsCount, &LoadTLTextListMethods);
MIV_T_NMT::TDelVTabList gTextWithCTMList(kTLTextWithCTMListMethodsCount,
                                         &LoadTLTextWithCTMListMethods);
MIV_T_NMT::TDelVTabList gPSEmitter(kTLPSEmitterMethodsCount, &LoadTLPSEmitterMethods);

}  // namespace

MIV_T_NMT::TDelVTabList& TLTextMethodList() { return gText; }
MIV_T_NMT::TDelVTabList& TLTextListMethodList() { return gTextList; }
MIV_T_NMT::TDelVTabList& TLTextWithCTMListMethodList() { return gTextWithCTMList; }
MIV_T_NMT::TDelVTabList& TLPSEmitterMethodList() { return gPSEmitter; }

// Empty because being called is its whole use: the reference alone brings in this object file.
void MIVLinkTextMethodCaches() {}
