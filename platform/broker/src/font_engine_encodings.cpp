// The stand-in font engine's code pages of fonts, encodings from Windows code pages and
// translators, with iconv doing the character-set work (forms and names in
// platform/broker/tl_encoding_procs.h).
#include <iconv.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/broker/tl_encoding_procs.h"
#include "platform/broker/tl_stand_in_encodings.h"
#include "platform/broker/src/font_engine.h"

namespace miv_broker::font_engine {
namespace {

struct CodePageName {
  int32_t codePage;
  const char* iconvName;
};
// Decides which code pages NewFromCodePage accepts. Macintosh is listed under both signs because
// the OS/2 bit table below reports it as -10000.
constexpr CodePageName kCodePages[] = {
    {874, "CP874"},    {932, "CP932"},   {936, "GBK"},     {949, "CP949"},  {950, "BIG5"},
    {1250, "CP1250"},  {1251, "CP1251"}, {1252, "CP1252"}, {1253, "CP1253"}, {1254, "CP1254"},
    {1255, "CP1255"},  {1256, "CP1256"}, {1257, "CP1257"}, {1258, "CP1258"},
    {10000, "MACINTOSH"}, {-10000, "MACINTOSH"}, {20127, "ASCII"}, {28591, "ISO-8859-1"},
    {65001, "UTF-8"}};

// Bits of the OS/2 table's first code-page range and the code pages they stand for.
struct CodePageBit {
  int bit;
  int32_t codePage;
};
// The order here is the order in which a font's pages are reported, and the first one settles the
// default flag and the script. A font with bits 0 and 17 lists 1252 before 932.
constexpr CodePageBit kCodePageBits[] = {{0, 1252}, {1, 1250}, {2, 1251},  {3, 1253},
                                         {4, 1254}, {5, 1255}, {6, 1256},  {7, 1257},
                                         {8, 1258}, {16, 874}, {17, 932},  {18, 936},
                                         {19, 949}, {20, 950}, {29, -10000}};

// Shared by all fonts: while active, it replaces what CodePagesOf would read from any face.
// TLStandInTestOverrideCodePages sets it.
struct CodePageOverride {
  bool active = false;
  std::vector<int32_t> pages;
  bool flagDefault = true;
  int32_t script = 0;
} gOverride;

// Null means the code page is not in the table, which callers take as unknown or not convertible.
const char* IconvNameOfCodePage(int32_t codePage) {
  for (const CodePageName& c : kCodePages)
    if (c.codePage == codePage) return c.iconvName;
  return nullptr;
}

}  // namespace

// Goes by codePage for an encoding that is not predefined and by kind otherwise. Null is a normal
// answer, and ConvertAll treats it as a failed conversion.
const char* IconvNameOf(const Encoding& e) {
  if (e.kind == TL_NOT_PREDEFINED) return IconvNameOfCodePage(e.codePage);
  switch (e.kind) {
    case 0: return "ISO-8859-1";
    case 1: case 9: case 13: return "UTF-16LE";
    case 2: case 3: return "CP1252";
    case 8: return "UTF-32LE";
    case 12: return "UTF-16BE";
    default: return nullptr;
  }
}

namespace {

struct FontCodePages {
  std::vector<int32_t> pages;
  bool flagDefault = true;
  int32_t script = 0;
};

FontCodePages CodePagesOf(FT_Face face) {
  FontCodePages result;
  // The override replaces the whole result, so its script is used as given and not worked out from
  // its pages.
  if (gOverride.active) {
    result.pages = gOverride.pages;
    result.flagDefault = gOverride.flagDefault;
    result.script = gOverride.script;
    return result;
  }
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // FreeType gives null for a font without SFNT tables and sets the version to 0xFFFF when the
  // OS/2 table is missing. Either way the list stays empty and the script 0.
  if (os2 && os2->version != 0xFFFF)
    for (const CodePageBit& b : kCodePageBits)
      if (os2->ulCodePageRange1 & (1UL << b.bit)) result.pages.push_back(b.codePage);
  if (!result.pages.empty()) {
    // Only the first page counts: a list of 932, 949 gives script 1, while 1252, 932 gives 0.
    const int32_t first = result.pages.front();
    if (first == 932 || first == 936 || first == 949 || first == 950) result.script = 1;
  }
  return result;
}

// Converts the whole of in from one iconv character set to another; false when iconv cannot
// (unknown set, a character the destination lacks, a broken sequence).
bool ConvertAll(const char* from, const char* to, const uint8_t* in, size_t inBytes,
                std::vector<uint8_t>& out) {
  // Cleared first and filled only at the end, so out is empty after any failure and never holds
  // part of a conversion.
  out.clear();
  if (from == nullptr || to == nullptr) return false;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // Four output bytes per input byte covers single bytes widened to UTF-32. The extra 16 leave
  // room when the input is tiny or empty, so one byte starts with 20.
  std::vector<uint8_t> buffer(inBytes * 4 + 16);
  // iconv takes a non-const pointer for its input but does not write through it.
  char* src = reinterpret_cast<char*>(const_cast<uint8_t*>(in));
  size_t srcLeft = inBytes;
  char* dst = reinterpret_cast<char*>(buffer.data());
  size_t dstLeft = buffer.size();
  bool ok = true;
  while (srcLeft > 0) {
    // Any result but -1 means the whole input was consumed, so the loop ends here.
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1)) break;
    // Only a full buffer can be mended by trying again. An invalid or cut-off sequence fails the
    // whole conversion.
    if (errno != E2BIG) {
      ok = false;
      break;
    }
    // iconv has already moved src and srcLeft past what it converted, so the loop goes on from
    // there. Growing the buffer may move it, so dst is rebuilt from the count of bytes used: 20
    // full bytes become 40, with dst at byte 20.
    const size_t used = buffer.size() - dstLeft;
    buffer.resize(buffer.size() * 2);
    dst = reinterpret_cast<char*>(buffer.data()) + used;
    dstLeft = buffer.size() - used;
  }
  if (ok) iconv(cd, nullptr, nullptr, &dst, &dstLeft);  // any closing shift sequence
  iconv_close(cd);
  if (!ok) return false;
  // Cuts the buffer to what was written, so that the size of out is the length of the result.
  buffer.resize(buffer.size() - dstLeft);
  out = std::move(buffer);
  return true;
}

// The font is optional: TranslateEncoding works without one, while TranslateGlyphID then reports
// that it found nothing.
struct Translator : Counted {
  HeldContainer encoding;
  HeldContainer font;
};

// GetFont "TLTranslatorGetFontProc" (tl_instance_procs.h).
MIVErrorHandle TranslatorGetFont(TLObj translator, TLOut font) {
  Translator* t = Get<Translator>(translator);
  if (t == nullptr || font == nullptr) return TLError("not a translator", 3);
  *font = t->font.handle;
  return nullptr;
}

}  // namespace

// Outside the unnamed namespace so that other source files can call it. It follows the override as
// well.
int32_t WritingScriptOf(FT_Face face) { return CodePagesOf(face).script; }

namespace {

MIVErrorHandle GetWritingScript(TLObj font, int32_t* script) {
  if (MIVErrorHandle e = Armed("TLFontDictGetWritingScriptProc")) return e;
  FontDict* dict = Get<FontDict>(font);
  if (dict == nullptr || script == nullptr) return TLError("Bad font", 3);
  *script = CodePagesOf(dict->face).script;
  return nullptr;
}

// Works the list out afresh, as GetNthCodePage does, so the count and the indexes agree as long as
// the override does not change between the calls.
MIVErrorHandle GetNumCodePages(TLObj font, int32_t* count) {
  if (MIVErrorHandle e = Armed("TLFontDictGetNumCodePagesProc")) return e;
  FontDict* dict = Get<FontDict>(font);
  if (dict == nullptr || count == nullptr) return TLError("Bad font", 3);
  *count = static_cast<int32_t>(CodePagesOf(dict->face).pages.size());
  return nullptr;
}

MIVErrorHandle GetNthCodePage(TLObj font, TLWord index, TLCodePageRecord* record) {
  if (MIVErrorHandle e = Armed("TLFontDictGetNthCodePageProc")) return e;
  FontDict* dict = Get<FontDict>(font);
  if (dict == nullptr || record == nullptr) return TLError("Bad font", 3);
  FontCodePages pages = CodePagesOf(dict->face);
  if (index >= pages.pages.size()) return TLError("no such code page", 3);
  // The zeroes also end the name, because the copy loop below stops before the terminator.
  std::memset(record, 0, sizeof *record);
  record->codePage = pages.pages[index];
  // Flag value 2 goes to the first page only, and only when flagDefault is set.
  record->flags = (index == 0 && pages.flagDefault) ? 2 : 0;
  // Has as many elements as record->name, and snprintf cuts the text to fit, so the copy cannot
  // run past the record.
  char name[sizeof record->name / sizeof record->name[0]];
  std::snprintf(name, sizeof name, "CP%d", static_cast<int>(record->codePage));
  for (size_t i = 0; name[i] != 0; ++i) record->name[i] = static_cast<char16_t>(name[i]);
  return nullptr;
}

MIVErrorHandle NewFromCodePage(TLOut out, TLWord codePage) {
  if (out == nullptr) return TLError("no result address", 3);
  *out = nullptr;
  if (MIVErrorHandle e = Armed("TLEncodingNewFromCodePageProc")) return e;
  // Keeps the sign of a negative page passed as a word, so -10000 arrives as -10000 and is found
  // in the table.
  const auto cp = static_cast<int32_t>(static_cast<intptr_t>(codePage));
  // Refusing unknown pages here means IconvNameOf has a name for every encoding this function
  // makes.
  if (IconvNameOfCodePage(cp) == nullptr) return TLError("unknown code page", 2);
  auto encoding = std::make_unique<Encoding>();
  encoding->kind = TL_NOT_PREDEFINED;
  encoding->codePage = cp;
  return CreateBuiltInContainer(out, "TLEncodingClass", std::move(encoding));
}

MIVErrorHandle GetWhichPreDefined(TLObj encoding, int32_t* kind) {
  Encoding* e = Get<Encoding>(encoding);
  if (e == nullptr || kind == nullptr) return TLError("not an encoding", 3);
  *kind = e->kind;
  return nullptr;
}

MIVErrorHandle GetCodePage(TLObj encoding, int32_t* codePage) {
  Encoding* e = Get<Encoding>(encoding);
  if (e == nullptr || codePage == nullptr) return TLError("not an encoding", 3);
  *codePage = e->codePage;
  return nullptr;
}

// The encoding is required and the font may be null, but a font that is given must be a real one.
// Both are checked before any reference is taken, so a refused call leaves the counts alone.
MIVErrorHandle NewTranslator(TLOut out, TLObj encoding, TLObj font) {
  if (out == nullptr) return TLError("no result address", 3);
  *out = nullptr;
  if (MIVErrorHandle e = Armed("TLTranslatorNewTranslatorProc")) return e;
  if (Get<Encoding>(encoding) == nullptr) return TLError("not an encoding", 3);
  if (font && Get<FontDict>(font) == nullptr) return TLError("Bad font", 3);
  auto t = std::make_unique<Translator>();
  t->encoding.handle = encoding;
  AddRefContainer(encoding);
  if (font) {
    t->font.handle = font;
    AddRefContainer(font);
  }
  return CreateBuiltInContainer(out, "TLTranslatorClass", std::move(t));
}

// As with TranslatorGetFont, no reference is added for the caller.
MIVErrorHandle TranslatorGetEncoding(TLObj translator, TLOut out) {
  Translator* t = Get<Translator>(translator);
  if (t == nullptr || out == nullptr) return TLError("not a translator", 3);
  *out = t->encoding.handle;
  return nullptr;
}

// Finds a character that maps to the glyph and writes it in the translator's encoding. Errors are
// for bad arguments; a glyph that cannot be translated gives no error and *ok stays 0.
MIVErrorHandle TranslateGlyphID(TLObj translator, int32_t* ok, TLWord glyph, uint8_t* buffer,
                                TLWord length, uint32_t* produced, TLWord) {
  if (MIVErrorHandle e = Armed("TLTranslatorTranslateGlyphIDProc")) return e;
  Translator* t = Get<Translator>(translator);
  if (t == nullptr || ok == nullptr || produced == nullptr) return TLError("not a translator", 3);
  *ok = 0;
  *produced = 0;
  FontDict* dict = t->font.handle ? Get<FontDict>(t->font.handle) : nullptr;
  Encoding* enc = Get<Encoding>(t->encoding.handle);
  if (dict == nullptr || enc == nullptr) return nullptr;
  FT_Face face = dict->face;
  FT_CharMap previous = face->charmap;
  // The search below walks the current charmap, so the Unicode one has to be selected first. A
  // face without one gives up with *ok at 0.
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) return nullptr;
  FT_UInt index = 0;
  uint32_t found = 0;
  bool any = false;
  // Characters come in ascending order, so the lowest one that maps to the glyph wins. An index of
  // 0 marks the end of the charmap, which means glyph 0 is never found.
  for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0;
       c = FT_Get_Next_Char(face, c, &index))
    if (index == glyph) {
      found = static_cast<uint32_t>(c);
      any = true;
      break;
    }
  // Comes before the return for a missing glyph, so the face gets its earlier charmap back on both
  // paths.
  if (previous) FT_Set_Charmap(face, previous);
  if (!any) return nullptr;
  uint8_t utf32[4];
  std::memcpy(utf32, &found, 4);
  std::vector<uint8_t> bytes;
  if (!ConvertAll("UTF-32LE", IconvNameOf(*enc), utf32, 4, bytes)) return nullptr;
  *produced = static_cast<uint32_t>(bytes.size());
  // *produced already holds the size needed, so a caller can try again with more room: U+20AC in
  // UTF-8 with a length of 2 gives *produced 3 and *ok 0.
  if (bytes.size() > length || (buffer == nullptr && !bytes.empty())) return nullptr;
  std::memcpy(buffer, bytes.data(), bytes.size());
  *ok = 1;
  return nullptr;
}

// Converts between the translator's encoding and other, all or nothing. Text that cannot be
// converted is no error: *ok and *length are 0.
MIVErrorHandle TranslateEncoding(TLObj translator, int32_t* ok, TLObj other, const void* source,
                                 TLWord sourceBytes, uint32_t* consumed, void* destination,
                                 TLWord capacity, uint32_t* length, TLWord flags) {
  if (MIVErrorHandle e = Armed("TLTranslatorTranslateEncodingProc")) return e;
  Translator* t = Get<Translator>(translator);
  Encoding* own = t ? Get<Encoding>(t->encoding.handle) : nullptr;
  Encoding* given = Get<Encoding>(other);
  if (own == nullptr || given == nullptr || ok == nullptr || length == nullptr)
    return TLError("not a translator", 3);
  if (source == nullptr && sourceBytes != 0) return TLError("no source", 3);
  *ok = 0;
  if (consumed) *consumed = 0;
  // Bit 0 sets the direction: when set, the source is in other and the result in the translator's
  // encoding; when clear, the reverse.
  const bool fromGiven = (flags & 1) != 0;
  std::vector<uint8_t> bytes;
  if (!ConvertAll(IconvNameOf(fromGiven ? *given : *own), IconvNameOf(fromGiven ? *own : *given),
                  static_cast<const uint8_t*>(source), sourceBytes, bytes)) {
    *length = 0;
    return nullptr;
  }
  // As a conversion is never partial, *consumed ends up as either 0 or the full source size. It is
  // set even when the result turns out not to fit.
  if (consumed) *consumed = static_cast<uint32_t>(sourceBytes);
  *length = static_cast<uint32_t>(bytes.size());
  // A null or short destination gets no bytes, but *length tells the caller how much room to
  // provide.
  if (bytes.size() > capacity || (destination == nullptr && !bytes.empty())) return nullptr;
  // An empty result skips the copy, so a null destination is accepted for it and still counts as
  // success.
  if (!bytes.empty()) std::memcpy(destination, bytes.data(), bytes.size());
  *ok = 1;
  return nullptr;
}

// Reports the byte offset at which each character starts. text, offsets and count are addresses
// passed as words; count points to the room in offsets on entry and to the number of characters on
// return.
MIVErrorHandle GetCharacterBoundaries(TLObj encoding, int32_t* found, TLObj font, TLWord text,
                                      TLWord textBytes, TLWord offsets, TLWord count, TLWord) {
  if (MIVErrorHandle e = Armed("TLEncodingGetCharacterBoundariesProc")) return e;
  Encoding* enc = Get<Encoding>(encoding);
  FontDict* dict = Get<FontDict>(font);
  auto* capacity = reinterpret_cast<uint32_t*>(count);
  if (enc == nullptr || dict == nullptr || found == nullptr || capacity == nullptr)
    return TLError("bad arguments", 3);
  if (text == 0 && textBytes != 0) return TLError("no text", 3);
  *found = 0;
  // A kind DecodeCodes cannot split gives no offsets and no error, with *found left at 0.
  if (!KnownKind(enc->kind)) {
    *capacity = 0;
    return nullptr;
  }
  std::vector<Glyph> glyphs = DecodeCodes(dict->face, enc->kind,
                                          reinterpret_cast<const uint8_t*>(text),
                                          static_cast<uint32_t>(textBytes));
  // Read before the next line overwrites it with the number needed.
  const uint32_t room = *capacity;
  *capacity = static_cast<uint32_t>(glyphs.size());
  // Nothing is copied unless all offsets fit, so a call with offsets zero can be used to ask for
  // the count.
  if (glyphs.size() > room || (offsets == 0 && !glyphs.empty())) return nullptr;
  auto* out = reinterpret_cast<uint32_t*>(offsets);
  // Kind 1 text with a letter, a surrogate pair and another letter gives 0, 2, 6.
  for (size_t i = 0; i < glyphs.size(); ++i) out[i] = glyphs[i].offset;
  *found = 1;
  return nullptr;
}

}  // namespace

// Fills three interfaces; the encoding one also takes entries from RegisterCMaps.
void RegisterEncodings() {
  const char* fd = "TLFontDictInterface";
  Register(fd, "GetWritingScript", "TLFontDictGetWritingScriptProc", P(&GetWritingScript));
  Register(fd, "GetNumCodePages", "TLFontDictGetNumCodePagesProc", P(&GetNumCodePages));
  Register(fd, "GetNthCodePage", "TLFontDictGetNthCodePageProc", P(&GetNthCodePage));
  const char* en = "TLEncodingInterface";
  Register(en, "NewFromCodePage", "TLEncodingNewFromCodePageProc", P(&NewFromCodePage));
  Register(en, "GetWhichPreDefined", "TLEncodingGetWhichPreDefinedProc", P(&GetWhichPreDefined));
  Register(en, "GetCodePage", "TLEncodingGetCodePageProc", P(&GetCodePage));
  Register(en, "GetCharacterBoundaries", "TLEncodingGetCharacterBoundariesProc",
           P(&GetCharacterBoundaries));
  const char* tr = "TLTranslatorInterface";
  Register(tr, "NewTranslator", "TLTranslatorNewTranslatorProc", P(&NewTranslator));
  Register(tr, "GetEncoding", "TLTranslatorGetEncodingProc", P(&TranslatorGetEncoding));
  Register(tr, "GetFont", "TLTranslatorGetFontProc", P(&TranslatorGetFont));
  Register(tr, "TranslateGlyphID", "TLTranslatorTranslateGlyphIDProc", P(&TranslateGlyphID));
  Register(tr, "TranslateEncoding", "TLTranslatorTranslateEncodingProc", P(&TranslateEncoding));
}

}  // namespace miv_broker::font_engine

// Affects every font from the next query on, until it is called again. C linkage gives the
// function a plain name to look up.
extern "C" void TLStandInTestOverrideCodePages(const int32_t* codePages, int32_t count,
                                               int32_t flagDefault, int32_t script) {
  using miv_broker::font_engine::gOverride;
  // A negative count switches the override off, while zero keeps it on with no code pages at all.
  gOverride.active = count >= 0;
  // A null pointer or a count of zero or less becomes an empty range, so codePages is read only
  // when there is something in it.
  gOverride.pages.assign(codePages && count > 0 ? codePages : nullptr,
                         codePages && count > 0 ? codePages + count : nullptr);
  gOverride.flagDefault = flagDefault != 0;
  gOverride.script = script;
}
