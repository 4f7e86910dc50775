#include "plugin/display_list.h"

namespace pelagon {

QXErr NewDisplayList(ARR_ListH* list) {
  if (QXErr e = ARR_New(0, sizeof(RenderItem), 10, 1, list)) return e;
  const ARR_Funcs2 funcs = {nullptr, &DisposeRenderItem};
  if (QXErr e = ARR_SetFuncs(*list, 2, &funcs)) {
    ARR_Dispose(*list, nullptr);
    *list = nullptr;
    return e;
  }
  return kErrNone;
}

QXErr BuildDisplayList(const SuiteTable*, QXGP_CompH comp, ARR_ListH list) {
  RenderItem record;
  record.index = ARR_Count(list);
  record.kind = kItemComposition;
  record.layer = comp;
  record.severity = 2;
  return ARR_Insert(&record, -1, list);
}

QXErr DisposeRenderItem(void* refcon, void* element) {
  const auto* suites = static_cast<const SuiteTable*>(refcon);
  auto* item = static_cast<RenderItem*>(element);
  QXErr result = kErrNone;
  const auto keep = [&result](QXErr e) {
    if (!result) result = e;
  };
  if (suites && suites->stream) {
    if (item->mask_outline.val.mask) keep(suites->stream->DisposeStreamValue(&item->mask_outline));
    if (item->mask_stream) keep(suites->stream->DisposeStream(item->mask_stream));
  }
  if (suites && suites->layer_mask && item->mask) keep(suites->layer_mask->DisposeMask(item->mask));
  item->mask_outline = {};
  item->mask_stream = nullptr;
  item->mask = nullptr;
  return result;
}

}  // namespace pelagon
