// PostScript download and font streaming of the classic interface.
#include <cstring>

#include "engines/core/miv_memory.h"
#include "engines/generated/tl_tables.h"
#include "engines/tl/tl_factories.h"
#include "engines/tl/tl_refresh.h"
#include "fonts/classic/classic_barrier.h"
#include "fonts/classic/stream_adaptors.h"
#include "fonts/classic/tl_download_calls.h"
#include "fonts/classic/tl_object_ref.h"
#include "fonts/client/tl_procs_access.h"
#include "platform/broker/tl_download_procs.h"

using MIV_T_NMT::MIVContainerBaseGeneric;
using tl_client::Check;
using tl_client::RequireProc;

// Lives in broker memory and owns its references.
struct PSDownloadRecord : MIV_T_NMT::CMIVClientBase {
  // A record is used in one of two ways. Either generator is set and the fields marked for PDF
  // stay empty, or those are filled and generator stays empty; TLDownloadGlyphs picks its path by
  // testing generator.
  tl_classic::TLFontDictRef font;   // PDF formats
  MIVContainerBaseGeneric stream;   // PDF formats
  uint32_t streamFlag = 0;          // PDF formats
  tl_classic::TLObjectRef generator;
  // Kept in the record because the PDF path passes their address to the engine on every download;
  // a generator gets its values once, when it is made.
  float values[4] = {0, 0, 0, 0};
};

namespace tl_classic {
namespace {

// Both markers are negative so that they cannot be taken for an engine format, which is 0, 1 or 2.
constexpr int32_t kPDFPath = -1;
constexpr int32_t kNoFormat = -2;

// A broker stream the engine writes into the caller's stream through; the caller's record must
// have its procedure (a null one would be called).
MIV_T_NMT::CMIVSimpleStream NewDownloadStream(TLClientStream* stream) {
  // Throws, which the exported calls turn into their failure value, so a caller sees 0 or null.
  if (stream == nullptr || stream->proc == nullptr) throw KSTException("no stream");
  return NewSimpleStreamAdaptorClient(new MIVSimpleStreamAdaptor(stream));
}

// A proc of the generator interface: the client keeps using the table it made the generator
// through, refreshed before each read.
template <typename F>
F GeneratorProc(int32_t selector) {
  return RequireProc<F>(*RefreshTLPSFontGeneratorInterface(&gTLPSFontGeneratorInterfaceTable),
                        selector);
}

struct ProcSetName {
  const char* name;
  TLWord number;
};
// Names are matched exactly, case included, and the engine is given only the number.
constexpr ProcSetName kProcSets[] = {
    {"cffHeader", 0}, {"t3Header", 1}, {"t42Header", 2}, {"makeocf", 3}, {"mmFauxFont", 4}};

bool FontIsCFF(MIVContainerHandle font) {
  auto p = RequireProc<TLFontDictIsCFFProc>(gTLFontDictInterfaceTable,
                                            TLFontDictInterfaceSel::IsCFF);
  int32_t cff = 0;
  Check(p(font, &cff));
  return cff != 0;
}

// The engine's format for the options' format; kPDFPath for direct streaming, kNoFormat for a
// format there is none for. The value that is the options' address is flagged by *address.
int32_t EngineFormat(int32_t format, bool* address) {
  *address = false;
  // The numbers do not carry over: 1 becomes 2, 3 becomes 1, and 0 and 2 both become 0.
  switch (format) {
    case 0: return 0;
    case 1: return 2;
    case 2: return 0;
    case 3: return 1;
    case 4: *address = true; return 0;
    case 5: case 6: case 7: return kPDFPath;
    default: return kNoFormat;
  }
}

// Makes a record for either path. It returns null for an unknown format and throws on other
// failures.
PSDownloadRecord* NewDownload(MIVContainerHandle font, const PSDownloadOptions& options,
                              TLClientStream* clientStream) {
  // A zero word0 sets bit 0 for the generator only. The PDF path reads options.flags itself: with
  // flags 2 and word0 0, a generator gets 3 while streamFlag is 0.
  const uint32_t flags =
      static_cast<uint32_t>(options.flags) | (options.word0 == 0 ? 1u : 0u);
  float values[4];
  for (int i = 0; i < 4; ++i) values[i] = static_cast<float>(options.values[i] / 65536.0);
  TLFontDictRef held(font);
  const int32_t technology = held.GetFontTechnology();
  // These starting values serve technology 3, which skips the format lookup: whatever
  // options.format says, a generator is made with the options' address as its format.
  bool byAddress = true;
  int32_t format = 0;
  if (technology != 3) {
    format = EngineFormat(options.format, &byAddress);
    // Leaves before a stream or record exists, so there is nothing to undo.
    if (format == kNoFormat) return nullptr;
  }

  // Made before the record, so a throw for a bad stream leaves no record to free.
  MIV_T_NMT::CMIVSimpleStream stream = NewDownloadStream(clientStream);
  PSDownloadRecord* record = new PSDownloadRecord;
  try {
    if (format == kPDFPath) {
      // The record keeps font and stream because the PDF path does no output now; each later
      // download uses them.
      record->font = held;
      record->stream = stream;
      record->streamFlag = static_cast<uint32_t>(options.flags) & 1u;
      std::memcpy(record->values, values, sizeof values);
    } else {
      ::TLObjectRef fontObj, streamObj;
      fontObj.handle = held.Get();
      streamObj.handle = stream.Container();
      // The one engine parameter carries either a small format number or a pointer, chosen by
      // byAddress.
      const TLWord engineFormat =
          byAddress ? reinterpret_cast<TLWord>(&options) : static_cast<TLWord>(format);
      MIVContainerHandle made = TLPSFontGeneratorNewPSFontGenerator(
          fontObj, streamObj, flags, MIVString(), engineFormat, reinterpret_cast<TLWord>(values),
          4, static_cast<TLWord>(static_cast<intptr_t>(options.passedOn)), TLRecord3{{0, 15, 0}});
      if (made == nullptr) throw KSTException("no font generator");
      record->generator.Reset(made);
    }
  } catch (...) {
    // The record is held by a plain pointer, so it must be deleted by hand before the exception
    // goes on to the guard in TLNewPSDownload.
    delete record;
    throw;
  }
  return record;
}

}  // namespace
}  // namespace tl_classic

using tl_classic::GeneratorProc;
using tl_classic::GuardedCall;
using tl_classic::kProcSets;
using tl_classic::NewDownload;
using tl_classic::NewDownloadStream;
using tl_classic::ProcSetName;

// The caller owns the record and gives it back through TLDisposePSDownload. Null means bad
// arguments, an unknown format or a failure, with no way to tell which.
PSDownloadRecord* TLNewPSDownload(MIVContainerHandle font, const PSDownloadOptions* options,
                                  TLClientStream* stream) noexcept {
  return GuardedCall<PSDownloadRecord*>(nullptr, [&]() -> PSDownloadRecord* {
    if (options == nullptr || stream == nullptr) return nullptr;
    return NewDownload(font, *options, stream);
  });
}

void TLDisposePSDownload(PSDownloadRecord* record) noexcept {
  GuardedCall([&] {
    if (record == nullptr) return;
    // The generator goes before the stream and the font. Whichever half the record does not use is
    // already empty.
    record->generator.Reset();
    record->stream.Release();
    record->font.Reset();
    delete record;
  });
}

// Returns 1 when the engine call went through, and 0 for a null record, a failure or a PDF
// download without glyphs.
int32_t TLDownloadGlyphs(PSDownloadRecord* record, int16_t count, const uint32_t* glyphs,
                         uintptr_t word, const uint16_t* codes, uintptr_t last) noexcept {
  return GuardedCall<int32_t>(0, [&]() -> int32_t {
    if (record == nullptr) return 0;
    uint32_t vector[256];
    const uint32_t* vectorGiven = nullptr;
    if (codes && glyphs) {
      // Codes the caller does not set must not reach the engine as stack garbage.
      std::memset(vector, 0, sizeof vector);
      // Only the low byte of a code picks the slot, so 0x41 and 0x141 share one and the later
      // glyph wins. This must run before glyphs is cleared below; a negative count skips the loop
      // and leaves all slots 0.
      for (int32_t i = 0; i < count; ++i) vector[codes[i] & 0xFF] = glyphs[i];
      vectorGiven = vector;
    }
    // The engine gets a count and a list that fit together: 3 stays 3 with its list, 0 stays 0
    // with a null list, and any negative count becomes 1 with a null list.
    TLWord n = count > 0 ? static_cast<TLWord>(count) : 0;
    if (count < 0) glyphs = nullptr, n = 1;
    if (count == 0) glyphs = nullptr;
    if (!record->generator) {
      // Only the PDF path stops at zero glyphs; a generator is still called with a count of 0.
      if (n == 0) return 0;
      ::TLObjectRef streamObj;
      streamObj.handle = record->stream.Container();
      ::TLFontDictRef font;
      font.handle = record->font.Get();
      // This path passes on neither word, codes nor last; they matter only to a generator.
      font.StreamForPDF(streamObj, record->streamFlag, reinterpret_cast<TLWord>(glyphs), n, 0,
                        reinterpret_cast<TLWord>(record->values), 4);
      return 1;
    }
    // The glyph vector lives on this stack frame, so the pointer is good only during the call.
    auto p = GeneratorProc<TLPSFontGeneratorDownloadIncrProc>(
        TLPSFontGeneratorInterfaceSel::DownloadIncr);
    Check(p(record->generator.Get(), glyphs, n, word, vectorGiven, last));
    return 1;
  });
}

int32_t TLClearDownloadedGlyphs(PSDownloadRecord* record) noexcept {
  return GuardedCall<int32_t>(0, [&]() -> int32_t {
    if (record == nullptr) return 0;
    // A PDF record has no generator and so no list to clear, which counts as success.
    if (record->generator) {
      auto p = GeneratorProc<TLPSFontGeneratorClearIncrGlyphListProc>(
          TLPSFontGeneratorInterfaceSel::ClearIncrGlyphList);
      Check(p(record->generator.Get()));
    }
    return 1;
  });
}

int32_t TLStreamProcSet(const char* name, int16_t mode, uintptr_t word,
                        TLClientStream* stream) noexcept {
  return GuardedCall<int32_t>(0, [&]() -> int32_t {
    if (name == nullptr) return 0;
    const ProcSetName* found = nullptr;
    for (const auto& row : kProcSets)
      if (std::strcmp(row.name, name) == 0) found = &row;
    // An unknown name returns 0 before the stream is looked at.
    if (found == nullptr) return 0;
    MIV_T_NMT::CMIVSimpleStream out = NewDownloadStream(stream);
    auto p = GeneratorProc<TLPSFontGeneratorStreamProcSetProc>(
        TLPSFontGeneratorInterfaceSel::StreamProcSet);
    // Only a mode of exactly 1 is passed as 1; any other value, 2 or -1 included, becomes 0.
    Check(p(out.Container(), found->number, word, mode == 1 ? 1 : 0));
    return 1;
  });
}

int32_t TLStreamCMap(const char* cmapName, TLClientStream* stream) noexcept {
  return GuardedCall<int32_t>(0, [&]() -> int32_t {
    tl_classic::TLFontSetRef set = tl_classic::TLFontSetRef::New(1);
    tl_classic::TLCMapRef cmap = set.FindCMap(cmapName);
    if (!cmap) return 0;  // nothing was streamed
    // Made only once the CMap is found, so a missing CMap returns before the stream is checked.
    MIV_T_NMT::CMIVSimpleStream out = NewDownloadStream(stream);
    auto p = RequireProc<TLCMapStreamCMapProc>(gTLCMapInterfaceTable,
                                               TLCMapInterfaceSel::StreamCMap);
    Check(p(cmap.Get(), out.Container()));
    return 1;
  });
}

namespace {

// Decides by font technology and flags whether the font may be streamed, then writes it out. A
// refusal returns 0 without touching the stream.
int32_t StreamFontIfAllowed(MIVContainerHandle font, uint32_t flags, TLClientStream* stream,
                            bool onlyTechnology4) {
  tl_classic::TLFontDictRef held(font);
  const int32_t technology = held.GetFontTechnology();
  if (onlyTechnology4 && technology != 4) return 0;
  bool streamed = true;
  // Technologies 0 and 2 need bit value 1 only when the font is CFF, and with that bit set the CFF
  // query is skipped. Technology 1 needs bit value 2; any other streams freely. With flags 2, a
  // font of technology 1 goes out but a CFF font of technology 0 does not.
  if (technology == 0 || technology == 2)
    streamed = (flags & 1) || !tl_classic::FontIsCFF(held.Get());
  else if (technology == 1)
    streamed = (flags & 2) != 0;
  if (!streamed) return 0;
  MIV_T_NMT::CMIVSimpleStream out = NewDownloadStream(stream);
  auto p = RequireProc<TLFontDictStreamFontProc>(gTLFontDictInterfaceTable,
                                                 TLFontDictInterfaceSel::StreamFont);
  // Bit value 1 does double duty: it lets CFF fonts through above and is passed to the engine,
  // while bit value 2 ends here.
  Check(p(held.Get(), out.Container(), flags & 1));
  return 1;
}

}  // namespace

// A result of 0 covers both a refused font and a failed call.
int32_t TLStreamFont(MIVContainerHandle font, uint32_t flags, TLClientStream* stream) noexcept {
  return GuardedCall<int32_t>(0, [&] { return StreamFontIfAllowed(font, flags, stream, false); });
}

// No flag can refuse a font of technology 4; flags only decide the bit handed to the engine.
int32_t TLStreamFontOfTechnology4(MIVContainerHandle font, uint32_t flags,
                                  TLClientStream* stream) noexcept {
  return GuardedCall<int32_t>(0, [&] { return StreamFontIfAllowed(font, flags, stream, true); });
}
