// The stand-in font engine's font output: whole fonts, PostScript font generators
// with incremental glyph download, resource sets and CMaps, written to broker streams in the
// forms tl_download_procs.h describes.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/broker/tl_download_procs.h"
#include "platform/broker/src/font_engine.h"

namespace miv_broker::font_engine {
namespace {

// Looks up the stream's Write method by name and form, so it works for any container that offers
// one. Empty text makes no write call, but the stream is still checked.
MIVErrorHandle Write(MIVContainerHandle stream, const std::string& text) {
  ContainerHead* head = LiveContainer(stream);
  if (head == nullptr) return TLError("not a stream", 3);
  auto write = reinterpret_cast<MIVSimpleStreamWriteMethod>(
      FindMethod(head, "Write", "MIVSimpleStreamWriteProc", head->body->interfaceStack.size()));
  if (write == nullptr) return TLError("not a stream", 3);
  // Large texts go in pieces the 32-bit count can carry.
  for (size_t done = 0; done < text.size();) {
    // A piece is at most 1 MiB, so 2.5 MiB takes three calls. If a later piece fails, the earlier
    // ones are already in the stream.
    const size_t n = std::min<size_t>(text.size() - done, 1u << 20);
    if (MIVErrorHandle e = write(stream, text.data() + done, static_cast<int32_t>(n))) return e;
    done += n;
  }
  return nullptr;
}

std::string PostScriptName(FT_Face face) {
  const char* name = FT_Get_Postscript_Name(face);
  // FreeType returns null for a font without a PostScript name; the substitute keeps the header's
  // last field filled.
  return name ? name : "Untitled";
}

// Formats of 256 and above are written as 4, smaller ones as given. Format 2 for a font named Foo
// gives "%!TLStandInDownload 1 2 Foo".
std::string Header(FT_Face face, TLWord format) {
  return "%!TLStandInDownload 1 " + std::to_string(format < 256 ? format : 4) + " " +
         PostScriptName(face) + "\n";
}

// "G" lines of glyphs; false for a glyph the font lacks.
bool GlyphLines(FT_Face face, const uint32_t* glyphs, size_t count, std::string* out) {
  // On failure out may already hold lines for the glyphs before the bad one, so callers must
  // discard it, as both do.
  for (size_t i = 0; i < count; ++i) {
    const uint32_t g = glyphs[i];
    FT_Fixed advance = 0;
    if (g >= static_cast<uint32_t>(face->num_glyphs) ||
        FT_Get_Advance(face, g, FT_LOAD_NO_SCALE, &advance) != 0)
      return false;
    // FT_LOAD_NO_SCALE gives the advance in font units, turned here into thousandths of an em:
    // 1229 units at 2048 per em is 600.1, written as 600.
    const long thousandths = std::lround(1000.0 * static_cast<double>(advance) / face->units_per_EM);
    *out += "G " + std::to_string(g) + " " + std::to_string(thousandths) + "\n";
  }
  return true;
}

// The state that makes downloads incremental. face is a plain pointer taken from the font's
// dictionary, which is why the font is held along with it.
struct Generator : Counted {
  HeldContainer font;
  HeldContainer stream;
  FT_Face face = nullptr;
  TLWord format = 0;
  // headerSent and sent describe what the stream has received, so DownloadIncr updates them only
  // after a write succeeds and ClearIncrGlyphList resets them together.
  bool headerSent = false;
  std::set<uint32_t> sent;
};

// Copies the font's file byte for byte from its path instead of building anything from the face.
// The file is read into memory first, so one that cannot be opened leaves the stream untouched.
MIVErrorHandle StreamFont(TLObj font, TLObj stream, TLWord) {
  if (MIVErrorHandle e = Armed("TLFontDictStreamFontProc")) return e;
  FontDict* dict = Get<FontDict>(font);
  if (dict == nullptr) return TLError("Bad font", 3);
  std::ifstream file(dict->path, std::ios::binary);
  if (!file) return TLError("cannot read the font's file", 0);
  const std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return Write(stream, data);
}

// Writes a complete program on each call and remembers nothing, so a glyph listed twice appears
// twice. glyphs is the address of count 32-bit ids; a count of zero gives only the header and the
// end line.
MIVErrorHandle StreamForPDF(TLObj font, TLObj stream, TLWord, TLWord glyphs, TLWord count,
                            TLWord, TLWord, TLWord) {
  if (MIVErrorHandle e = Armed("TLFontDictStreamForPDFProc")) return e;
  FontDict* dict = Get<FontDict>(font);
  if (dict == nullptr) return TLError("Bad font", 3);
  const auto* ids = reinterpret_cast<const uint32_t*>(glyphs);
  if (ids == nullptr && count != 0) return TLError("no glyphs", 3);
  std::string text = Header(dict->face, 5);
  // All lines are built before anything is written, so one bad glyph id means no output at all.
  if (!GlyphLines(dict->face, ids, count, &text)) return TLError("no such glyph", 1);
  return Write(stream, text + "%%EOF\n");
}

// Writes nothing itself: the header goes out with the first DownloadIncr that has something to
// send.
MIVErrorHandle NewGenerator(TLOut out, TLObj font, TLObj stream, TLWord, MIVStringAtom,
                            TLWord format, TLWord, TLWord, TLWord, int32_t, int32_t, int32_t) {
  if (out == nullptr) return TLError("no result address", 3);
  *out = nullptr;
  if (MIVErrorHandle e = Armed("TLPSFontGeneratorNewPSFontGeneratorProcV2")) return e;
  FontDict* dict = Get<FontDict>(font);
  if (dict == nullptr) return TLError("Bad font", 3);
  // Only checks that the container is live. Whether it has a Write method comes out at the first
  // download.
  if (LiveContainer(stream) == nullptr) return TLError("not a stream", 3);
  auto g = std::make_unique<Generator>();
  // Each handle is stored together with a reference of its own, so the generator does not depend
  // on the caller keeping the font and stream.
  g->font.handle = font;
  AddRefContainer(font);
  g->stream.handle = stream;
  AddRefContainer(stream);
  g->face = dict->face;
  g->format = format;
  return CreateBuiltInContainer(out, "TLPSFontGeneratorClass", std::move(g));
}

MIVErrorHandle DownloadIncr(TLObj generator, const uint32_t* glyphs, TLWord count, TLWord,
                            const uint32_t* vector, TLWord) {
  if (MIVErrorHandle e = Armed("TLPSFontGeneratorDownloadIncrProc")) return e;
  Generator* g = Get<Generator>(generator);
  if (g == nullptr) return TLError("not a font generator", 3);
  std::vector<uint32_t> wanted;
  // A null list with a count of zero asks for every glyph of the font. A null list with any other
  // count asks for none, which leaves just the encoding lines from vector.
  if (glyphs) {
    wanted.assign(glyphs, glyphs + count);
  } else if (count == 0) {
    for (FT_Long i = 0; i < g->face->num_glyphs; ++i) wanted.push_back(static_cast<uint32_t>(i));
  }
  // Keeps the order of the request and drops repeats and glyphs already sent: with 3 sent, a
  // request for 5, 3, 5, 7 leaves 5, 7.
  std::vector<uint32_t> fresh;
  for (uint32_t id : wanted)
    if (!g->sent.count(id) && std::find(fresh.begin(), fresh.end(), id) == fresh.end())
      fresh.push_back(id);
  std::string text;
  if (!GlyphLines(g->face, fresh.data(), fresh.size(), &text)) return TLError("no such glyph", 1);
  // vector must have 256 entries, one glyph id per code. Zero entries are skipped, and since
  // nothing records these lines they are written again on each call that passes a vector.
  if (vector)
    for (int code = 0; code < 256; ++code)
      if (vector[code]) text += "E " + std::to_string(code) + " " + std::to_string(vector[code]) + "\n";
  // With nothing new to say, not even the end line is written, and the header stays pending.
  if (text.empty()) return nullptr;
  if (!g->headerSent) text = Header(g->face, g->format) + text;
  if (MIVErrorHandle e = Write(g->stream.handle, text + "%%EOF\n")) return e;
  // Reached only when the write worked. After a failed write the same glyphs still count as
  // unsent, and the next call sends them again.
  g->headerSent = true;
  g->sent.insert(fresh.begin(), fresh.end());
  return nullptr;
}

// Writes nothing. The next DownloadIncr starts over with a header and sends again any glyph it is
// asked for.
MIVErrorHandle ClearIncrGlyphList(TLObj generator) {
  if (MIVErrorHandle e = Armed("TLPSFontGeneratorClearIncrGlyphListProc")) return e;
  Generator* g = Get<Generator>(generator);
  if (g == nullptr) return TLError("not a font generator", 3);
  g->sent.clear();
  g->headerSent = false;
  return nullptr;
}

MIVErrorHandle StreamProcSet(TLObj stream, TLWord number, TLWord word, TLWord flag) {
  if (MIVErrorHandle e = Armed("TLPSFontGeneratorStreamProcSetProc")) return e;
  // Resource sets 0 to 4 are accepted. word and flag are only echoed into the output.
  if (number > 4) return TLError("no such resource set", 3);
  return Write(stream, "%%BeginResource: procset TLStandIn-" + std::to_string(number) + " " +
                           std::to_string(word) + " " + std::to_string(flag) +
                           "\n%%EndResource\n");
}

// The output carries the CMap's name and writing mode only, with no code mappings.
MIVErrorHandle StreamCMap(TLObj cmap, TLObj stream) {
  if (MIVErrorHandle e = Armed("TLCMapStreamCMapProc")) return e;
  CMap* c = Get<CMap>(cmap);
  if (c == nullptr) return TLError("not a CMap", 3);
  return Write(stream, std::string("%!TLStandInCMap 1\n/CMapName /") +
                           c->name + " def /WMode " + (c->vertical ? "1" : "0") +
                           " def\n%%EOF\n");
}

}  // namespace

void RegisterDownload() {
  const char* fd = "TLFontDictInterface";
  Register(fd, "StreamFont", "TLFontDictStreamFontProc", P(&StreamFont));
  Register(fd, "StreamForPDF", "TLFontDictStreamForPDFProc", P(&StreamForPDF));
  const char* gen = "TLPSFontGeneratorInterface";
  Register(gen, "NewPSFontGenerator", "TLPSFontGeneratorNewPSFontGeneratorProcV2",
           P(&NewGenerator));
  Register(gen, "DownloadIncr", "TLPSFontGeneratorDownloadIncrProc", P(&DownloadIncr));
  Register(gen, "ClearIncrGlyphList", "TLPSFontGeneratorClearIncrGlyphListProc",
           P(&ClearIncrGlyphList));
  Register(gen, "StreamProcSet", "TLPSFontGeneratorStreamProcSetProc", P(&StreamProcSet));
  // Joins the CMap interface that RegisterCMaps also adds to.
  Register("TLCMapInterface", "StreamCMap", "TLCMapStreamCMapProc", P(&StreamCMap));
}

}  // namespace miv_broker::font_engine
