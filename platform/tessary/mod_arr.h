// Module ARR: growable lists of fixed-size elements, copied in and owned by the list. A dispose
// callback runs on every element when the list is disposed (or an element deleted); a compare
// callback orders ARR_InsertSorted.
#pragma once

#include "platform/tessary/qx_types.h"

typedef struct ARR_ListOpaque* ARR_ListH;

typedef QXErr (*ARR_DisposeFunc)(void* refcon, void* element);
// *order < 0 when a sorts before b, 0 when equal, > 0 after. A non-zero result aborts the caller.
typedef QXErr (*ARR_CompareFunc)(const void* a, const void* b, int32_t* order);
typedef QXErr (*ARR_CopyFunc)(void* refcon, const void* source, void* destination);

// Selector 2 of ARR_SetFuncs.
typedef struct ARR_Funcs2 {
  ARR_CompareFunc compare;   // may be null
  ARR_DisposeFunc dispose;   // may be null
} ARR_Funcs2;
// Selector 3 of ARR_SetFuncs.
typedef struct ARR_Funcs3 {
  ARR_CopyFunc copy;         // not called by this host: elements are copied byte for byte
  ARR_DisposeFunc dispose;
  ARR_CompareFunc compare;
} ARR_Funcs3;

enum { ARR_NEW_CLEAR = 1 };
// flags: 0. element_size > 0. block (>= 1): storage grows by whole blocks of that many elements,
// at least doubling each time.
// options: ARR_NEW_CLEAR asks for zero-filled new elements (this host always zero-fills them).
QX_API QXErr ARR_New(int32_t flags, size_t element_size, int32_t block, int32_t options, ARR_ListH* list);
QX_API QXErr ARR_SetFuncs(ARR_ListH list, int32_t selector, const void* funcs);   // selector 2 or 3
// Runs the dispose callback on every element (with refcon), then frees the list; null is
// accepted. Every element is disposed even when one fails; the first failure is returned.
QX_API QXErr ARR_Dispose(ARR_ListH list, void* refcon);
QX_API int32_t ARR_Count(ARR_ListH list);                     // 0 for null
QX_API void* ARR_Get(ARR_ListH list, int32_t index);          // null out of range; valid until the list changes
// Copies element_size bytes of element in at index (-1 or count: at the end).
QX_API QXErr ARR_Insert(const void* element, int32_t index, ARR_ListH list);
// Inserts after every element that does not sort after it (equal elements keep insertion order).
// QX_ERR_PARAMETER without a compare callback; a compare failure is returned, the list unchanged.
QX_API QXErr ARR_InsertSorted(const void* element, ARR_ListH list);
QX_API QXErr ARR_Delete(ARR_ListH list, int32_t index, void* refcon);  // disposes the element
QX_API QXErr ARR_SetCount(ARR_ListH list, int32_t count);              // grows with zeroed elements or shrinks without dispose
