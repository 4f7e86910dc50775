// Classic calls that translate glyphs and text and convert between Unicode forms.
#include "engines/generated/tl_tables.h"
#include "engines/tl/tl_refs.h"
#include "fonts/classic/classic_barrier.h"
#include "fonts/classic/decomposition.h"
#include "fonts/classic/tl_classic_calls.h"
#include "fonts/classic/tl_object_ref.h"
#include "fonts/client/tl_procs_access.h"

using tl_classic::ClassicCall;
using tl_classic::ClassicResultCode;
using tl_classic::kClassicNotAvailable;
using tl_classic::kClassicTooSmall;
using tl_classic::kClassicNotTranslated;
using tl_classic::kClassicNotUnicode;
using tl_classic::kClassicStoppedEarly;
using tl_client::Check;
using tl_client::RequireProc;

// Asks the engine for the code of one glyph in the translator's target and, on request, decomposes
// it. On entry length holds the room in buffer; once the engine has answered it holds the bytes
// produced or needed, on failure too, while the earlier returns leave it alone.
uint8_t TLTranslateGlyphID(MIVContainerHandle translator, uintptr_t glyph, uint8_t* buffer,
                           uint32_t* length, uint32_t flags) noexcept {
  return ClassicCall("TLTranslateGlyphID", [&]() -> ClassicResultCode {
    // A buffer may be absent only to ask for the length it needs.
    if (length == nullptr || (buffer == nullptr && *length > 0)) return kTLErrOther;
    tl_classic::TLTranslatorRef held(translator);
    const bool decompose = (flags & kTLDecompose) != 0;
    int32_t kind = TL_NOT_PREDEFINED;
    if (flags & (kTLRequireUnicode | kTLDecompose)) {
      // Both Unicode flags depend on the target encoding being a predefined Unicode kind. They are
      // handled here and then cleared, so the engine receives only the remaining bits; kind is
      // kept for the decomposition below.
      kind = held.GetEncoding().GetWhichPreDefined();
      if (!tl_classic::IsUnicodeEncodingKind(kind)) return kClassicNotUnicode;
      flags &= ~static_cast<uint32_t>(kTLRequireUnicode | kTLDecompose);
    }
    auto p = RequireProc<TLTranslatorTranslateGlyphIDProc>(
        gTLTranslatorInterfaceTable, TLTranslatorInterfaceSel::TranslateGlyphID);
    int32_t ok = 0;
    uint32_t produced = 0;
    Check(p(held.Get(), &ok, glyph, buffer, *length, &produced, flags));
    ClassicResultCode result = kTLNoErr;
    if (ok == 0) {
      // A refusal with a larger size than the room means the buffer was too short. With room 0 and
      // 2 produced, the caller gets kClassicTooSmall and a length of 2, and can call again with
      // that much room.
      result = produced > *length ? kClassicTooSmall : kClassicNotTranslated;
    } else if (decompose && produced == 2) {
      // Going in, expanded is the whole room of the buffer, not the 2 bytes already written. A
      // failed decomposition leaves the size it needs there; a result of 0 on success keeps the
      // undecomposed code and its length of 2.
      uint32_t expanded = *length;
      if (!tl_classic::DecomposeCode(kind, &expanded, buffer)) {
        result = kClassicTooSmall;
        produced = expanded;
      } else if (expanded != 0) {
        produced = expanded;
      }
    }
    *length = produced;
    return result;
  });
}

// Translates a run of text. The three counts are written back differently: sourceLength receives
// what was consumed whether or not the engine succeeded, length what the engine reported, and
// capacity changes only on success.
uint8_t TLTranslateEncoding(MIVContainerHandle translator, const void* source,
                            uint32_t* sourceLength, const TLEncodingRecord* destinationRecord,
                            void* destination, uint32_t* capacity, uint32_t* length,
                            uint32_t flags) noexcept {
  return ClassicCall("TLTranslateEncoding", [&]() -> ClassicResultCode {
    if (sourceLength == nullptr || capacity == nullptr || length == nullptr) return kTLErrOther;
    // The engine is never handed an absent array that a length says is there.
    if ((source == nullptr && *sourceLength > 0) || (destination == nullptr && *capacity > 0)) return kTLErrOther;
    tl_classic::TLTranslatorRef held(translator);
    // The target reference and the held translator last until the lambda ends, so both handles
    // stay valid throughout the engine call.
    tl_classic::TLEncodingRef target(EncodingHandleOfRecord(destinationRecord));
    auto p = RequireProc<TLTranslatorTranslateEncodingProc>(
        gTLTranslatorInterfaceTable, TLTranslatorInterfaceSel::TranslateEncoding);
    int32_t ok = 0;
    uint32_t consumed = 0;
    *length = *capacity;
    Check(p(held.Get(), &ok, target.Get(), source, *sourceLength, &consumed, destination,
            *capacity, length, flags));
    *sourceLength = consumed;
    // With capacity 10 and a reported length of 14 the result is kClassicTooSmall; capacity stays
    // 10 and length tells the caller the 14 needed.
    if (ok == 0) return *length > *capacity ? kClassicTooSmall : kClassicNotTranslated;
    *capacity = *length;
    return kTLNoErr;
  });
}

uint8_t TLGetCharacterBoundaries(MIVContainerHandle font, const TLEncodingRecord* record,
                                 const void* text, uintptr_t word1, uintptr_t word2,
                                 uint32_t* count, uintptr_t lastWord) noexcept {
  return ClassicCall("TLGetCharacterBoundaries", [&]() -> ClassicResultCode {
    if (count == nullptr || text == nullptr) return kTLErrOther;
    tl_classic::TLFontDictRef heldFont(font);
    // The record's handle copy is adopted, so this reference releases it on every way out. A null
    // record gives a null encoding.
    tl_classic::TLEncodingRef encoding = tl_classic::AdoptAs<tl_classic::TLEncodingRef>(
        record ? record->CopyHandle() : nullptr);
    // The engine writes its answer over count, so the room must be saved first to tell the two
    // failures apart: room 4 and an answer of 7 is kClassicTooSmall, an answer of 4 or less
    // kClassicNotAvailable.
    const uint32_t room = *count;
    ::TLEncodingRef view;
    view.handle = encoding.Get();
    ::TLObjectRef fontView;
    fontView.handle = heldFont.Get();
    if (view.GetCharacterBoundaries(fontView, reinterpret_cast<TLWord>(text), word1, word2,
                                    reinterpret_cast<TLWord>(count), lastWord))
      return kTLNoErr;
    return *count > room ? kClassicTooSmall : kClassicNotAvailable;
  });
}

// Converts text between Unicode forms without a translator or font. Unlike TLTranslateEncoding, a
// short buffer reports the needed size in capacity, not in length.
uint8_t TLConvertUTF(uint32_t from, uint32_t to, uint32_t* sourceLength, const void* source,
                     void* destination, uint32_t* capacity, uint32_t* length,
                     uint32_t mode) noexcept {
  return ClassicCall("TLConvertUTF", [&]() -> ClassicResultCode {
    if (sourceLength == nullptr || capacity == nullptr || length == nullptr) return kTLErrOther;
    if ((source == nullptr && *sourceLength > 0) || (destination == nullptr && *capacity > 0)) return kTLErrOther;
    // Modes other than 1 and 2 are treated as 0, so the test for mode 2 below sees the normalised
    // value.
    const uint32_t passedMode = (mode == 1 || mode == 2) ? mode : 0;
    uint32_t consumed = 0;
    uint32_t produced = 0;
    const bool ok = tl_classic::ConvertUTFChecked(from, to, *sourceLength, &consumed, source, destination,
                                      *capacity, &produced, passedMode);
    ClassicResultCode result = kTLNoErr;
    // With capacity 8 and 12 needed, length becomes 8, capacity 12 and sourceLength 0, so the
    // caller must resend the whole source.
    if (!ok && produced > *capacity) {
      *length = *capacity;
      *capacity = produced;
      *sourceLength = 0;
      return kClassicTooSmall;
    }
    // Only mode 2 reports a partial conversion: sourceLength then says where the input stopped,
    // and the output made so far is still counted in capacity and length.
    if (!ok && passedMode == 2 && consumed != *sourceLength) {
      *sourceLength = consumed;
      result = kClassicStoppedEarly;
    }
    *capacity = produced;
    *length = produced;
    return result;
  });
}
