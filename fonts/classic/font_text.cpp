/*
 * Turns the engine's 16-bit font names into 8-bit text and keeps lists of widened names.
 * GetFontNameValue fetches a name or path into a local buffer and passes it to NarrowFontText,
 * which copies pure ASCII itself and sends other text through Translate. The code-page queries
 * decide whether that translation is tried and which translator comes first. Sizes travel in and
 * out through the same pointer, so a caller can ask for the length first and then call again with
 * a buffer. TLNameList stands apart and works the other way, widening UTF-8 into buffers it owns.
 */
#include "fonts/classic/font_text.h"

#include <cstring>

#include "engines/core/core_calls.h"
#include "engines/core/miv_memory.h"
#include "engines/generated/tl_tables.h"
#include "fonts/classic/cache_maps.h"
#include "fonts/classic/classic_helpers.h"
#include "fonts/classic/stack_or_heap_holder.h"
#include "fonts/client/tl_procs_access.h"

namespace tl_classic {
namespace {

// Options the engine reads for the two narrowing translations.
constexpr TLWord kCodePageOptions = 0x41;
constexpr TLWord kFontOptions = 1;

// The lengths differ in unit: length counts UTF-16 characters, while narrowed counts bytes. The
// capacity goes in through narrowed and the number of bytes produced comes back in the same
// variable.
bool Translate(MIVContainerHandle translator, const TLEncodingRef& source, const char16_t* text,
               int32_t length, StackOrHeapHolder<char, 256>& out, uint32_t* narrowed,
               TLWord options) {
  auto p = tl_client::RequireProc<TLTranslatorTranslateEncodingProc>(
      gTLTranslatorInterfaceTable, TLTranslatorInterfaceSel::TranslateEncoding);
  int32_t ok = 0;
  uint32_t consumed = 0;
  *narrowed = static_cast<uint32_t>(out.Capacity());
  // The engine takes the source length in bytes, hence the doubling: 10 characters are passed as
  // 20.
  tl_client::Check(p(translator, &ok, source.Get(), text,
                     static_cast<TLWord>(length) * 2, &consumed, out.Data(), out.Capacity(),
                     narrowed, options));
  // A count above the capacity is refused as well, because the caller copies that many bytes out
  // of the holder.
  return ok != 0 && *narrowed <= out.Capacity();
}

}  // namespace

int32_t FontDefaultCodePage(const TLFontDictRef& font) {
  const int32_t count = font.GetNumCodePages();
  for (int32_t n = 0; n < count; ++n) {
    TLCodePageRecord record{};
    font.GetNthCodePage(n, &record);
    // The first flagged record wins, so the order in which the engine lists the code pages matters
    // when several carry the flag.
    if (record.flags & 2) return record.codePage;
  }
  return 1252;
}

bool HasNoRomanCodePage(const TLFontDictRef& font) {
  // Fonts of other scripts are answered with false before their code pages are looked at, so
  // NarrowFontText goes on to translate for them.
  if (font.GetWritingScript() != 0) return false;
  const int32_t count = font.GetNumCodePages();
  for (int32_t n = 0; n < count; ++n) {
    TLCodePageRecord record{};
    font.GetNthCodePage(n, &record);
    if (record.codePage == 1252 || record.codePage == -10000) return false;
  }
  return true;
}

int32_t NarrowFontText(char* output, int32_t* size, const TLFontDictRef& font,
                       const char16_t* text, int32_t length, bool terminate) noexcept {
  // Null text is accepted with length 0, which gives an empty result, or a lone NUL when terminate
  // is set.
  if (size == nullptr || length < 0 || (text == nullptr && length > 0)) return 0;
  try {
    StackOrHeapHolder<char, 256> narrowed;
    // Room is reserved at 8 bytes per character before anything is written. 32 characters need
    // exactly the built-in 256 bytes, while 33 need 264 and cause a resize. The product is formed
    // in 64 bits so that a large length cannot wrap below the limit.
    if (8 * static_cast<int64_t>(length) > 256) narrowed.Resize(8 * static_cast<size_t>(length));
    uint32_t narrowedLength = 0;
    int32_t i = 0;
    while (i < length && text[i] < 0x80) {
      *narrowed.At(i) = static_cast<char>(text[i]);
      ++i;
    }
    // Reached with i equal to length when all characters are below 0x80, and also for empty text;
    // neither case needs a translator or a code-page query.
    if (i == length) {
      narrowedLength = static_cast<uint32_t>(length);
    } else {
      if (HasNoRomanCodePage(font)) return 0;
      const int32_t codePage = FontDefaultCodePage(font);
      bool done = false;
      // This inner try keeps an exception from the code-page route from ending the call, so the
      // font's own encoding can still be tried below.
      try {
        MIVContainerHandle* slot = GetCodePageTranslator(codePage);
        if (slot && *slot) {
          TLEncodingRef source = TLEncodingRef::FromPreDefEncoding(13);
          // The whole text is translated from its start, so the ASCII prefix already copied into
          // the holder is overwritten, not extended.
          done = Translate(*slot, source, text, length, narrowed, &narrowedLength,
                           kCodePageOptions);
        }
      } catch (...) {
        done = false;
      }
      // The second route translates to the encoding of the font itself and is tried only when the
      // code-page route gave no usable result.
      if (!done) {
        TLTranslatorRef toFont =
            TLTranslatorRef::New(TLEncodingRef::FromPreDefEncoding(3), font);
        TLEncodingRef source = TLEncodingRef::FromPreDefEncoding(9);
        done = Translate(toFont.Get(), source, text, length, narrowed, &narrowedLength,
                         kFontOptions);
      }
      if (!done) return 0;
    }
    // Added in 64 bits, so the terminator cannot overflow the sum before it is compared with
    // INT32_MAX.
    const int64_t needed = static_cast<int64_t>(narrowedLength) + (terminate ? 1 : 0);
    if (needed > INT32_MAX) return 0;
    if (output == nullptr) {
      *size = static_cast<int32_t>(needed);
      return 1;
    }
    // On entry *size is the room in output. A 5-byte name with terminate set needs 6, so a room of
    // 5 is refused and *size becomes 6.
    if (*size < needed) {
      *size = static_cast<int32_t>(needed);
      return 0;
    }
    if (narrowedLength) std::memcpy(output, narrowed.Data(), narrowedLength);
    if (terminate) output[narrowedLength] = '\0';
    *size = static_cast<int32_t>(needed);
    return 1;
  } catch (...) {
    // *size is written only just before a return, so an exception from the work above leaves it
    // unchanged.
    return 0;
  }
}

int32_t GetFontNameValue(FontNameKey key, int32_t pathIndex, const TLFontDictRef& font,
                         char* output, int32_t* size, bool terminate) {
  StackOrHeapHolder<char16_t, 256> name;
  int32_t length = 256;
  // Both attempts run through this lambda, which shares name and length by reference. It therefore
  // picks up the enlarged buffer and the length left by the first attempt.
  auto ask = [&]() -> bool {
    if (key == FontNameKey::kFullPath) {
      auto p = tl_client::RequireProc<TLFontDictGetNthPathProc>(
          gTLFontDictInterfaceTable, TLFontDictInterfaceSel::GetNthPath);
      int32_t found = 0;
      tl_client::Check(p(font.Get(), &found, static_cast<TLWord>(pathIndex), name.Data(), &length));
      return found != 0;
    }
    int32_t selector = TLFontDictInterfaceSel::GetFamilyName;
    if (key == FontNameKey::kFullName || key == FontNameKey::kFullNameNative)
      selector = TLFontDictInterfaceSel::GetFullName;
    else if (key == FontNameKey::kStyleName || key == FontNameKey::kStyleNameNative)
      selector = TLFontDictInterfaceSel::GetStyleName;
    const bool native = key == FontNameKey::kFamilyNameNative ||
                        key == FontNameKey::kFullNameNative ||
                        key == FontNameKey::kStyleNameNative;
    auto p = tl_client::RequireProc<TLFontDictGetNameProc>(gTLFontDictInterfaceTable, selector);
    int32_t found = 0;
    // The last argument is 0 for the Native keys and 1 for the plain ones; the selector is the
    // same for both forms of a name.
    tl_client::Check(p(font.Get(), &found, name.Data(), &length, native ? 0 : 1));
    return found != 0;
  };
  // After a refusal, length is taken as the room the engine wants. If it comes back as 300, the
  // buffer grows to 300 characters and the second request passes 300.
  if (!ask()) {
    if (length < 0) return 0;
    name.Resize(static_cast<size_t>(length));
    if (!ask()) return 0;
  }
  // Checked before the text is read, since length now comes from the engine. The sign test must
  // come first because a negative value would turn into a huge size_t.
  if (length < 0 || static_cast<size_t>(length) > name.Capacity()) return 0;
  return NarrowFontText(output, size, font, name.Data(), length, terminate);
}

TLNameList::TLNameList(int32_t capacity) : capacity_(capacity < 0 ? 0 : capacity) {
  const size_t bytes = static_cast<size_t>(capacity_) * sizeof(TLNameEntry);
  // A list of capacity 0 still requests one byte, so the allocation size is never zero.
  entries_ = static_cast<TLNameEntry*>(MIVAllocOrThrow(bytes ? bytes : 1));
  // Append relies on the zeroed name pointers to tell a slot without a buffer from one that has
  // one.
  std::memset(static_cast<void*>(entries_), 0, bytes);
}

TLNameList::~TLNameList() {
  // Runs over the capacity, not the used count, because a failed Append can leave a buffer in the
  // slot just past the last counted entry.
  for (int32_t i = 0; i < capacity_; ++i) MIVFreeBlock(entries_[i].name);
  MIVFreeBlock(entries_);
}

int32_t TLNameList::Append(const TLNameSource& source) noexcept {
  if (used_ >= capacity_) return 0;
  TLNameEntry& entry = entries_[used_];
  // A buffer left here by an earlier failed widening is reused instead of being allocated again.
  if (entry.name == nullptr) {
    entry.name = static_cast<char16_t*>(miv_core::MemAlloc(kNameCharacters * sizeof(char16_t)));
    if (entry.name == nullptr) return 0;
  }
  if (WidenUTF8(source.text, entry.name, kNameCharacters) == 0) return 0;
  entry.value = source.value;
  // The entry is counted last, so a failure above leaves Count unchanged and the half-filled slot
  // out of view.
  ++used_;
  return 1;
}

}  // namespace tl_classic
