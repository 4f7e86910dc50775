// Fonts read from a caller's stream into a font set: for good, or for as long as their element
// lives on a caller's temporary-font list.
#include <new>

#include "engines/core/core_calls.h"
#include "engines/core/miv_error.h"
#include "engines/core/miv_memory.h"
#include "fonts/classic/classic_barrier.h"
#include "fonts/classic/font_dict_queries.h"
#include "fonts/classic/stream_adaptors.h"
#include "fonts/classic/tl_font_calls.h"

namespace tl_classic {

// An element of a doubly linked list of T, unlinked by its owner.
template <typename T, typename Base>
struct double_linked_list_element : Base {
  T* next = nullptr;
  T* previous = nullptr;
};

}  // namespace tl_classic

// A temporary font: the font and its set with references of its own; the font stays in the set
// until the element goes. Elements live in broker memory.
struct TempFontElement
    : tl_classic::double_linked_list_element<TempFontElement, MIV_T_NMT::CMIVClientBase> {
  // Loads the font while linking into the list; when loading throws, the list is left as it was
  // before.
  TempFontElement(TempFontList* list, MIVContainerHandle fontSet, TLClientStream* stream,
                  MIVContainerHandle baseFont, uintptr_t flags);
  virtual ~TempFontElement();
  static void* operator new(size_t size) { return MIVAllocOrThrow(size); }
  static void operator delete(void* block) noexcept { MIVFreeBlock(block); }

  TempFontList* list;
  tl_classic::TLFontDictRef font;
  tl_classic::TLFontSetRef set;

 private:
  // Takes the element out of its list and lowers the count. It must run once per element, since a
  // second call would lower the count again.
  void Unlink() noexcept;
};

namespace tl_classic {
namespace {

namespace FD = TLFontDictInterfaceSel;

// The font engine's font read from store (a data-store container).
TLFontDictRef NewFontFromStore(const MIV_T_NMT::MIVContainerBaseGeneric& store, const TLFontSetRef& set,
                               MIVContainerHandle base, uintptr_t flags) {
  auto p = tl_client::RequireProc<TLFontDictNewFontProc>(gTLFontDictInterfaceTable, FD::NewFont);
  MIVContainerHandle font = nullptr;
  tl_client::Check(p(&font, store.Container(), set.Get(), base, flags, 0));
  return AdoptAs<TLFontDictRef>(font);
}

// Gives a data-store container that reads from stream on demand, so the stream has to stay usable
// while the container is being read.
MIV_T_NMT::MIVContainerBaseGeneric StoreOver(TLClientStream* stream) {
  MIV_T_NMT::MIVContainerBaseGeneric container = NewClientDataStoreContainer(new MIVDataStoreAdaptor(stream), 0);
  MIV_T_NMT::MIVLookupDataStore(container.Container(), false);
  return container;
}

void AddToSet(const TLFontSetRef& set, const TLFontDictRef& font) {
  CallFontSet<TLFontSetAddFontProc>(TLFontSetInterfaceSel::AddFont, set.Get(), font.Get(),
                                    uint8_t{0});
}

}  // namespace
}  // namespace tl_classic

using namespace tl_classic;

TempFontElement::TempFontElement(TempFontList* owner, MIVContainerHandle fontSet,
                                 TLClientStream* stream, MIVContainerHandle baseFont,
                                 uintptr_t flags)
    : list(owner), set(fontSet) {
  // New elements go in at the head, so next leads to older fonts and the newest has no previous.
  // Adding B to a list holding only A gives first = B, B.next = A, A.previous = B and count 2.
  next = list->first;
  if (next) next->previous = this;
  list->first = this;
  ++list->count;
  try {
    MIV_T_NMT::MIVContainerBaseGeneric container = StoreOver(stream);
    // The font is built from a persistent copy, not from the container that reads the caller's
    // stream, because a temporary font can outlive this call.
    MIV_T_NMT::MIVContainerBaseGeneric store = NewPersistDataStore(container);
    font = NewFontFromStore(store, set, baseFont, flags);
    if (!font) MIV_T_NMT::ThrowMIVError("Bad font", "KST", 0, 0, 0);
  } catch (...) {
    // A constructor that throws never gets its destructor run, so the links must be undone here or
    // the list would point at freed memory. The set and font members still release themselves.
    Unlink();
    throw;
  }
}

TempFontElement::~TempFontElement() {
  // Removal needs both handles, so it comes before the resets. This also runs for a font that
  // AddToSet failed to add; an error from RemoveFont is dropped because an exception leaving a
  // destructor would end the program.
  try {
    if (set && font)
      CallFontSet<TLFontSetObjProc>(TLFontSetInterfaceSel::RemoveFont, set.Get(), font.Get());
  } catch (...) {
  }
  set.Reset();
  font.Reset();
  Unlink();
}

void TempFontElement::Unlink() noexcept {
  // Taking B out of C, B, A joins C.next to A and A.previous to C. Taking out the head C has no
  // previous to patch, so first moves to B instead.
  if (next) next->previous = previous;
  if (previous)
    previous->next = next;
  else if (list->first == this)
    list->first = next;
  --list->count;
  next = previous = nullptr;
}

// Returns null when memory runs out. The block comes back raw, so both fields are set before the
// list is handed over.
TempFontList* NewTempFontList() noexcept {
  auto* list = static_cast<TempFontList*>(miv_core::MemAlloc(sizeof(TempFontList)));
  if (list) *list = TempFontList{nullptr, 0};
  return list;
}

// Deletes the remaining elements first, which takes their fonts out of their sets. The loop ends
// because each deletion moves first on to the next element.
void DeleteTempFontList(TempFontList* list) noexcept {
  if (list == nullptr) return;
  while (list->first) delete list->first;  // each element unlinks itself
  MIVFreeBlock(list);
}

// Adds a font, or failing that a CMap, to the set for good. Returns the font, kTLStreamHeldCMap as
// a marker that a CMap was added, or null; callers must not treat the marker as a font handle.
MIVContainerHandle TLAddFontFromStream(MIVContainerHandle fontSet, TLClientStream* stream,
                                       uintptr_t flags) noexcept {
  return GuardedCall<MIVContainerHandle>(nullptr, [&]() -> MIVContainerHandle {
    if (fontSet == nullptr || stream == nullptr) return nullptr;
    TLFontSetRef set(fontSet);
    MIV_T_NMT::MIVContainerBaseGeneric container = StoreOver(stream);
    TLFontDictRef font;
    try {
      font = NewFontFromStore(container, set, nullptr, flags);
    } catch (const MIV_T_NMT::CMIVError&) {
      // Not a font: the stream may hold a CMap.
      auto p = tl_client::RequireProc<TLObjObjFactoryProc>(gTLCMapInterfaceTable,
                                                           TLCMapInterfaceSel::NewCMap);
      MIVContainerHandle raw = nullptr;
      tl_client::Check(p(&raw, container.Container(), set.Get()));
      TLCMapRef cmap = AdoptAs<TLCMapRef>(raw);
      if (!cmap) return nullptr;
      CallFontSet<TLFontSetObjProc>(TLFontSetInterfaceSel::AddCMap, set.Get(), cmap.Get());
      return kTLStreamHeldCMap;
    }
    // An empty font without an error ends here, with no CMap attempt.
    if (!font) return nullptr;
    AddToSet(set, font);
    return font.Get();  // the set keeps it
  });
}

// Adds a font that stays in the set until its element or the whole list is deleted. The returned
// handle is borrowed from the element, so it should not be used after that. baseFont may be null.
MIVContainerHandle TLAddTempFontFromStreamWithBase(MIVContainerHandle fontSet,
                                                   TLClientStream* stream,
                                                   MIVContainerHandle baseFont, uintptr_t flags,
                                                   TempFontList* list) noexcept {
  return GuardedCall<MIVContainerHandle>(nullptr, [&]() -> MIVContainerHandle {
    if (fontSet == nullptr || list == nullptr || stream == nullptr) return nullptr;
    // If this throws, the element has already unlinked itself and its memory is given back, so
    // only failures after it need the delete below.
    auto* element = new TempFontElement(list, fontSet, stream, baseFont, flags);
    try {
      AddToSet(element->set, element->font);
    } catch (...) {
      // Without this the list would keep an element whose font never reached the set.
      delete element;
      throw;
    }
    return element->font.Get();  // the element holds the reference
  });
}

// The same path with no base font, so the same null checks and the same borrowed result apply.
MIVContainerHandle TLAddTempFontFromStream(MIVContainerHandle fontSet, TLClientStream* stream,
                                           uintptr_t flags, TempFontList* list) noexcept {
  return TLAddTempFontFromStreamWithBase(fontSet, stream, nullptr, flags, list);
}
