// Module ARR: lists of fixed-size elements.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/tessary/host/host_state.h"
#include "platform/tessary/host/live_objects.h"
#include "platform/tessary/host_control.h"
#include "platform/tessary/mod_arr.h"

// Keeps lists of equal-sized elements as raw bytes in one contiguous vector and hands them out as
// handles. A call looks its handle up in Lists() and works on element positions multiplied by
// element_size; the count is derived from the byte length rather than stored. Both inserts pass
// through InsertAt, which gets its storage from Reserve. ARR_SetFuncs must supply a compare
// function before ARR_InsertSorted can work, while dispose is optional and runs when elements are
// deleted or the list is disposed of.
struct ARR_ListOpaque {
  size_t element_size;
  // Unit of growth, counted in elements, not bytes.
  size_t block;
  bool clear;
  std::vector<unsigned char> bytes;
  ARR_CompareFunc compare = nullptr;
  ARR_DisposeFunc dispose = nullptr;
  size_t count() const { return bytes.size() / element_size; }
};

namespace {

using tessary::host::Lists;

// Null for a handle that is not in Lists(); callers must test for it before touching the list.
ARR_ListOpaque* Find(ARR_ListH list) { return Lists().Find(list); }

// Grows storage in whole blocks of the caller's size, at least doubling it, so that a long list
// is not copied anew at every block.
bool Reserve(ARR_ListOpaque& l, size_t elements) {
  const size_t want = elements * l.element_size;
  if (l.bytes.capacity() >= want) return true;
  // With blocks of 4 and a full list of 4, asking for 5 gives max(5, 8) = 8 elements, rounded up
  // to 2 blocks.
  elements = std::max(elements, 2 * l.count());
  const size_t blocks = (elements + l.block - 1) / l.block;
  try {
    l.bytes.reserve(blocks * l.block * l.element_size);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

QXErr InsertAt(ARR_ListOpaque& l, const void* element, size_t index) {
  if (!Reserve(l, l.count() + 1)) return QX_ERR_OUT_OF_MEMORY;
  const auto* p = static_cast<const unsigned char*>(element);
  // Copy first: the element may point into the list itself.
  std::vector<unsigned char> copy(p, p + l.element_size);
  // An index equal to the count gives the end of the bytes and so appends.
  l.bytes.insert(l.bytes.begin() + static_cast<long>(index * l.element_size), copy.begin(), copy.end());
  return QX_ERR_NONE;
}

}  // namespace

QX_API QXErr ARR_New(int32_t flags, size_t element_size, int32_t block, int32_t options, ARR_ListH* list) {
  if (!list) return QX_ERR_PARAMETER;
  *list = nullptr;
  // Neither size may be 0: count() divides by element_size and Reserve by block.
  if (flags != 0 || element_size == 0 || element_size > (1u << 24) || block < 1) return QX_ERR_PARAMETER;
  auto* l = new (std::nothrow) ARR_ListOpaque{element_size, static_cast<size_t>(block), (options & ARR_NEW_CLEAR) != 0, {}};
  if (!l) return QX_ERR_OUT_OF_MEMORY;
  *list = Lists().Add(l);
  return QX_ERR_NONE;
}

QX_API QXErr ARR_SetFuncs(ARR_ListH list, int32_t selector, const void* funcs) {
  ARR_ListOpaque* l = Find(list);
  if (!l || !funcs) return QX_ERR_PARAMETER;
  // The selector tells which struct funcs points to, so it must match what the caller passes. Both
  // functions are replaced together, and a null one clears the earlier one.
  if (selector == 2) {
    const auto* f = static_cast<const ARR_Funcs2*>(funcs);
    l->compare = f->compare;
    l->dispose = f->dispose;
  } else if (selector == 3) {
    const auto* f = static_cast<const ARR_Funcs3*>(funcs);
    l->compare = f->compare;
    l->dispose = f->dispose;
  } else {
    return QX_ERR_PARAMETER;
  }
  return QX_ERR_NONE;
}

QX_API QXErr ARR_Dispose(ARR_ListH list, void* refcon) {
  if (!list) return QX_ERR_NONE;
  ARR_ListOpaque* l = Find(list);
  if (!l) return QX_ERR_PARAMETER;
  QXErr first = QX_ERR_NONE;
  if (l->dispose) {
    // A failing dispose does not stop the loop: the remaining elements still get their turn, and
    // the first error is returned once the list is gone.
    for (size_t i = 0; i < l->count(); ++i) {
      const QXErr err = l->dispose(refcon, l->bytes.data() + i * l->element_size);
      if (first == QX_ERR_NONE) first = err;
    }
  }
  Lists().Remove(l);
  delete l;
  return first;
}

QX_API int32_t ARR_Count(ARR_ListH list) {
  const ARR_ListOpaque* l = Find(list);
  // An unknown handle gives 0, the same as an empty list.
  return l ? static_cast<int32_t>(l->count()) : 0;
}

QX_API void* ARR_Get(ARR_ListH list, int32_t index) {
  ARR_ListOpaque* l = Find(list);
  if (!l || index < 0 || static_cast<size_t>(index) >= l->count()) return nullptr;
  // Points into the list's own storage, so it holds only until an insert, delete or change of
  // count moves the elements.
  return l->bytes.data() + static_cast<size_t>(index) * l->element_size;
}

namespace {
int64_t gInsertsLeft = -1;  // inserts that still succeed; -1: all (FailListInsertsAfter)
}  // namespace

void tessary::FailListInsertsAfter(int64_t inserts) { gInsertsLeft = inserts; }

QX_API QXErr ARR_Insert(const void* element, int32_t index, ARR_ListH list) {
  ARR_ListOpaque* l = Find(list);
  if (!l || !element) return QX_ERR_PARAMETER;
  if (gInsertsLeft == 0) return QX_ERR_OUT_OF_MEMORY;
  // Counted before the index is checked, so an insert refused for its index uses one up too.
  // ARR_InsertSorted does not count.
  if (gInsertsLeft > 0) --gInsertsLeft;
  const size_t count = l->count();
  // -1 stands for the end of the list.
  if (index == -1) index = static_cast<int32_t>(count);
  if (index < 0 || static_cast<size_t>(index) > count || count >= INT32_MAX) return QX_ERR_PARAMETER;
  return InsertAt(*l, element, static_cast<size_t>(index));
}

QX_API QXErr ARR_InsertSorted(const void* element, ARR_ListH list) {
  ARR_ListOpaque* l = Find(list);
  if (!l || !element || !l->compare) return QX_ERR_PARAMETER;
  // Binary search for the first element that sorts after the new one.
  size_t low = 0, high = l->count();
  while (low < high) {
    const size_t mid = (low + high) / 2;
    int32_t order = 0;
    if (QXErr err = l->compare(element, l->bytes.data() + mid * l->element_size, &order)) return err;
    // Equal elements send the search to the right, so a new one lands after them. Inserting 3 into
    // 1, 3, 3, 5 tries position 2 (equal, low = 3), then 3 (before 5, high = 3), and inserts at 3.
    if (order < 0) high = mid;
    else low = mid + 1;
  }
  return InsertAt(*l, element, low);
}

QX_API QXErr ARR_Delete(ARR_ListH list, int32_t index, void* refcon) {
  ARR_ListOpaque* l = Find(list);
  if (!l || index < 0 || static_cast<size_t>(index) >= l->count()) return QX_ERR_PARAMETER;
  unsigned char* p = l->bytes.data() + static_cast<size_t>(index) * l->element_size;
  // The element is removed even when dispose reports an error, which is passed on afterwards.
  const QXErr err = l->dispose ? l->dispose(refcon, p) : QX_ERR_NONE;
  l->bytes.erase(l->bytes.begin() + static_cast<long>(static_cast<size_t>(index) * l->element_size),
                 l->bytes.begin() + static_cast<long>((static_cast<size_t>(index) + 1) * l->element_size));
  return err;
}

QX_API QXErr ARR_SetCount(ARR_ListH list, int32_t count) {
  ARR_ListOpaque* l = Find(list);
  if (!l || count < 0) return QX_ERR_PARAMETER;
  if (!Reserve(*l, static_cast<size_t>(count))) return QX_ERR_OUT_OF_MEMORY;
  // New elements are filled with zero bytes; elements cut off by a smaller count go without a call
  // to dispose.
  l->bytes.resize(static_cast<size_t>(count) * l->element_size, 0);
  return QX_ERR_NONE;
}
