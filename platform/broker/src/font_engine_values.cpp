// The stand-in font engine's font properties from FreeType, and the values callers define per
// font (platform/broker/tl_font_value_procs.h).
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include FT_TRUETYPE_TABLES_H
#include FT_FONT_FORMATS_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/broker/tl_font_value_procs.h"
#include "platform/broker/tl_stand_in_values.h"
#include "platform/broker/src/font_engine.h"

namespace miv_broker::font_engine {
namespace {

// Answers questions about a font from its FreeType face and from what its FontDict stores, and
// keeps words that callers define per font under string keys. RegisterValues binds the procs; each
// turns its handle into a FontDict through Font and answers a wrong handle, or a missing address
// for a required result, with the BadFont error. Properties that are a single number are plain
// functions wrapped by WordProc or ShortProc. Two settings shared by the whole process, the
// permissions override and the KOM tables, are set by the exported test functions at the end.
constexpr const char* kStatusKey = "tl_fontstatus";
// Any negative value means no override; 0 is a real override.
int32_t gPermissionsOverride = -1;
// Kept apart from the bytes so that tables that are present but empty differ from no tables at
// all.
bool gHasKOMTables = false;
std::vector<unsigned char> gKOMTables;

FontDict* Font(TLObj font) { return Get<FontDict>(font); }

MIVErrorHandle BadFont() { return TLError("Bad font", 3); }

// FreeType marks a missing OS/2 table with version 0xFFFF, so both that and a null pointer become
// null here. The table belongs to the face and must not be freed or outlive it.
const TT_OS2* Os2(FT_Face face) {
  auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  return os2 && os2->version != 0xFFFF ? os2 : nullptr;
}
const TT_Postscript* Post(FT_Face face) {
  return static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
}
const TT_Header* Head(FT_Face face) {
  return static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
}

bool IsCFF(FT_Face face) {
  const char* format = FT_Get_Font_Format(face);
  return format && (std::strcmp(format, "CFF") == 0);
}
// Goes by FreeType's format string, so a CFF face in an OpenType wrapper gives 2, not 1. Formats
// not named here give 0.
int32_t Technology(FT_Face face) {
  const char* format = FT_Get_Font_Format(face);
  if (format && std::strcmp(format, "TrueType") == 0) return 1;
  if (IsCFF(face)) return 2;
  if (format && std::strcmp(format, "Type 1") == 0) return 4;
  return 0;
}

// Turns font units into ems: 750 units at 1000 per em give 0.75. A face without an em size, such
// as a bitmap face, gives 0 instead of a division by zero.
double Em(FT_Face face, double units) {
  return face->units_per_EM ? units / face->units_per_EM : 0.0;
}

// Empty text is not an error: the result is a null atom with success, which is how the name procs
// report that there is no name.
MIVErrorHandle NewAtomFor(const std::string& text, MIVStringAtom* out) {
  *out = nullptr;
  if (text.empty()) return nullptr;
  *out = ToHandle(NewAtom(text.c_str()));
  return *out ? nullptr : CoreError(1);
}

// The word answers, one function per proc.
using WordOf = int32_t (*)(const FontDict&);
// F is a template argument, not a parameter, so each property gets a proc with its own address and
// the plain signature that the table needs. F runs only after both checks and may rely on a valid
// FontDict.
template <WordOf F>
MIVErrorHandle WordProc(TLObj font, int32_t* value) {
  FontDict* d = Font(font);
  if (d == nullptr || value == nullptr) return BadFont();
  *value = F(*d);
  return nullptr;
}

// Stands in the table for several properties with the fixed answer 0, among them the notdef glyph,
// which is glyph 0.
int32_t Zero(const FontDict&) { return 0; }
int32_t FontType(const FontDict& d) { return Technology(d.face); }
int32_t NumGlyphs(const FontDict& d) { return static_cast<int32_t>(d.face->num_glyphs); }
// The override is looked at first and hides the font's own embedding bits, even when it is 0. A
// font without an OS/2 table answers 0.
int32_t Permissions(const FontDict& d) {
  if (gPermissionsOverride >= 0) return gPermissionsOverride;
  const TT_OS2* os2 = Os2(d.face);
  return os2 ? os2->fsType : 0;
}
// Bit 0 is bold and bit 1 italic, so a bold italic face gives 3.
int32_t Style(const FontDict& d) {
  return ((d.face->style_flags & FT_STYLE_FLAG_BOLD) ? 1 : 0) |
         ((d.face->style_flags & FT_STYLE_FLAG_ITALIC) ? 2 : 0);
}
int32_t SyntheticStyle(const FontDict& d) { return d.syntheticStyle; }
// All or nothing: a face with glyph names counts every glyph, including any whose single name
// lookup later fails.
int32_t NumGlyphNames(const FontDict& d) {
  return FT_HAS_GLYPH_NAMES(d.face) ? static_cast<int32_t>(d.face->num_glyphs) : 0;
}
int32_t NumCharmaps(const FontDict& d) { return d.face->num_charmaps; }
int32_t NumPaths(const FontDict& d) { return d.path.empty() ? 0 : 1; }
int32_t BitmapSizes(const FontDict& d) { return d.face->num_fixed_sizes; }
// The status has no field of its own; it is whatever a caller stored with SetValue under
// kStatusKey, cut to 32 bits, and 0 while nothing is stored.
int32_t Status(const FontDict& d) {
  auto it = d.values.find(kStatusKey);
  return it == d.values.end() ? 0 : static_cast<int32_t>(it->second);
}
// An empty path is taken to mean that the font came from memory, so this answers 1 exactly when
// NumPaths answers 0.
int32_t WasEmbedded(const FontDict& d) { return d.path.empty() ? 1 : 0; }
int32_t IsCFFFlag(const FontDict& d) { return IsCFF(d.face) ? 1 : 0; }
int32_t HasOutlines(const FontDict& d) { return FT_IS_SCALABLE(d.face) ? 1 : 0; }
// Proportional here means only that the face is not marked as fixed width.
int32_t HasPropRoman(const FontDict& d) { return FT_IS_FIXED_WIDTH(d.face) ? 0 : 1; }
int32_t HasVertical(const FontDict& d) { return FT_HAS_VERTICAL(d.face) ? 1 : 0; }

using ShortOf = uint16_t (*)(const FontDict&);
template <ShortOf F>
MIVErrorHandle ShortProc(TLObj font, uint16_t* value) {
  FontDict* d = Font(font);
  if (d == nullptr || value == nullptr) return BadFont();
  *value = F(*d);
  return nullptr;
}
uint16_t WeightClass(const FontDict& d) {
  const TT_OS2* os2 = Os2(d.face);
  // 400 is the regular weight on the OS/2 scale, used when the table is missing.
  return os2 ? os2->usWeightClass : 400;
}
uint16_t WidthClass(const FontDict& d) {
  const TT_OS2* os2 = Os2(d.face);
  // 5 is the normal width on the OS/2 scale.
  return os2 ? os2->usWidthClass : 5;
}
uint16_t ShortZero(const FontDict&) { return 0; }
uint16_t Version(const FontDict& d) {
  const TT_Header* head = Head(d.face);
  // Font_Revision is 16.16 fixed point and only the whole part is kept: 0x00018000, which is 1.5,
  // gives 1. The cast to unsigned comes first so that the shift brings in zeros.
  return head ? static_cast<uint16_t>(static_cast<uint32_t>(head->Font_Revision) >> 16) : 0;
}

MIVErrorHandle ItalicAngle(TLObj font, float* value) {
  FontDict* d = Font(font);
  if (d == nullptr || value == nullptr) return BadFont();
  // The angle is signed 16.16 fixed point: -786432 becomes -12 degrees. Without a post table the
  // font counts as upright.
  const TT_Postscript* post = Post(d->face);
  *value = post ? static_cast<float>(post->italicAngle / 65536.0) : 0.0f;
  return nullptr;
}

// Units is written even when found is 0, so a caller should look at found first.
MIVErrorHandle UnitsPerEm(TLObj font, int32_t* found, uint16_t* units) {
  FontDict* d = Font(font);
  if (d == nullptr || found == nullptr || units == nullptr) return BadFont();
  *found = FT_IS_SCALABLE(d->face) ? 1 : 0;
  *units = d->face->units_per_EM;
  return nullptr;
}

MIVErrorHandle FontName(TLObj font, MIVStringAtom* name) {
  FontDict* d = Font(font);
  if (d == nullptr || name == nullptr) return BadFont();
  return NewAtomFor(PostScriptNameOf(*d), name);
}
MIVErrorHandle NoName(TLObj font, MIVStringAtom* name) {
  if (Font(font) == nullptr || name == nullptr) return BadFont();
  *name = nullptr;
  return nullptr;
}

MIVErrorHandle GlyphName(TLObj font, TLWord index, MIVStringAtom* name) {
  FontDict* d = Font(font);
  if (d == nullptr || name == nullptr) return BadFont();
  *name = nullptr;
  char text[256];
  // The index is compared in the wide type before it is narrowed for FreeType. A face without
  // names, an index past the end and a failed lookup all give a null name with success. FreeType
  // cuts a name that is longer than the buffer.
  if (!FT_HAS_GLYPH_NAMES(d->face) || index >= static_cast<TLWord>(d->face->num_glyphs) ||
      FT_Get_Glyph_Name(d->face, static_cast<FT_UInt>(index), text, sizeof text) != 0)
    return nullptr;
  return NewAtomFor(text, name);
}

// The axes of a variable face, or null.
struct Axes {
  // Owned by this object and freed by its destructor, so an Axes must not be copied.
  FT_MM_Var* var = nullptr;
  explicit Axes(FT_Face face) {
    // Set back to null on failure, so that Count gives 0 and the destructor has nothing to free. A
    // face without axes never asks FreeType.
    if (FT_HAS_MULTIPLE_MASTERS(face) && FT_Get_MM_Var(face, &var) != 0) var = nullptr;
  }
  ~Axes() {
    // FreeType allocated the record, so it must be given back through the same library, which has
    // to be alive still.
    if (var) FT_Done_MM_Var(Library(), var);
  }
  uint32_t Count() const { return var ? var->num_axis : 0; }
};

MIVErrorHandle AxisName(TLObj font, TLWord index, MIVStringAtom* name) {
  FontDict* d = Font(font);
  if (d == nullptr || name == nullptr) return BadFont();
  *name = nullptr;
  Axes axes(d->face);
  // Also covers a face without axes, whose Count is 0, before var is touched.
  if (index >= axes.Count()) return nullptr;
  return NewAtomFor(axes.var->axis[index].name ? axes.var->axis[index].name : "", name);
}

// Limits selects pairs of minimum and maximum; without it the default of each axis is given. A
// caller may pass null values to learn only whether there are axes; otherwise it must bring room
// for two floats per axis, or one for the defaults, as no size is passed.
template <bool Limits>
MIVErrorHandle AxisValues(TLObj font, int32_t* found, float* values) {
  FontDict* d = Font(font);
  if (d == nullptr || found == nullptr) return BadFont();
  Axes axes(d->face);
  *found = axes.Count() > 0 ? 1 : 0;
  if (*found == 0 || values == nullptr) return nullptr;
  for (uint32_t i = 0; i < axes.Count(); ++i) {
    const FT_Var_Axis& a = axes.var->axis[i];
    // Two axes running 100 to 900 and 75 to 100 fill values with 100, 900, 75, 100. FreeType holds
    // them as 16.16 fixed point, so 6553600 / 65536 gives 100.
    if (Limits) {
      values[2 * i] = static_cast<float>(a.minimum / 65536.0);
      values[2 * i + 1] = static_cast<float>(a.maximum / 65536.0);
    } else {
      values[i] = static_cast<float>(a.def / 65536.0);
    }
  }
  return nullptr;
}

// A variable font's named instances stand for its installed instances.
int32_t NumInstances(const FontDict& d) {
  Axes axes(d.face);
  // Count is tested first because var is null for a face without axes.
  return axes.Count() > 0 ? static_cast<int32_t>(axes.var->num_namedstyles) : 0;
}

// The design vectors of every instance, one after the other.
MIVErrorHandle InstanceVectors(TLObj font, int32_t* found, float* values) {
  FontDict* d = Font(font);
  if (d == nullptr || found == nullptr) return BadFont();
  Axes axes(d->face);
  *found = axes.Count() > 0 && axes.var->num_namedstyles > 0 ? 1 : 0;
  // Null values ask only whether there are instances. Otherwise the array must hold NumInstances
  // times the axis count.
  if (*found == 0 || values == nullptr) return nullptr;
  // With 2 axes, instance 3 takes values[6] and values[7].
  for (uint32_t i = 0; i < axes.var->num_namedstyles; ++i)
    for (uint32_t a = 0; a < axes.Count(); ++a)
      values[i * axes.Count() + a] = static_cast<float>(axes.var->namedstyle[i].coords[a] / 65536.0);
  return nullptr;
}

// The name table's entry nameId, from the Windows Unicode records (English preferred), else
// from the Macintosh Roman ones.
std::u16string SfntName(FT_Face face, FT_UInt nameId) {
  // Both are gathered in one pass, as the records may come in any order; both stay empty when the
  // font has no usable record.
  std::u16string windows, mac;
  const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
  for (FT_UInt i = 0; i < count; ++i) {
    FT_SfntName n;
    if (FT_Get_Sfnt_Name(face, i, &n) != 0 || n.name_id != nameId) continue;
    // The first Windows record in any language is taken, and a later one in United States English
    // replaces it. Once a name is there, other languages no longer can.
    if (n.platform_id == TT_PLATFORM_MICROSOFT && n.encoding_id == TT_MS_ID_UNICODE_CS &&
        (windows.empty() || n.language_id == TT_MS_LANGID_ENGLISH_UNITED_STATES)) {
      windows.clear();
      // Name bytes are big-endian pairs whatever the machine: 00 41 becomes the letter A. The test
      // on k + 1 leaves out an odd last byte.
      for (FT_UInt k = 0; k + 1 < n.string_len; k += 2)
        windows.push_back(static_cast<char16_t>((n.string[k] << 8) | n.string[k + 1]));
    } else if (n.platform_id == TT_PLATFORM_MACINTOSH && n.encoding_id == TT_MAC_ID_ROMAN && mac.empty()) {
      // Only the ASCII half of Mac Roman equals Unicode, so bytes from 0x80 up become question
      // marks instead of wrong letters.
      for (FT_UInt k = 0; k < n.string_len; ++k) mac.push_back(n.string[k] < 0x80 ? n.string[k] : u'?');
    }
  }
  return windows.empty() ? mac : windows;
}

// Instance index's name as UTF-16; *length: in, room in characters; out, the name's length;
// *found 0 when there is no such instance or the name does not fit.
MIVErrorHandle InstanceName(TLObj font, int32_t* found, TLWord index, char16_t* buffer, int32_t* length) {
  FontDict* d = Font(font);
  if (d == nullptr || found == nullptr || length == nullptr) return BadFont();
  // Length carries the room in and the name's size out, so it must be read before it is cleared.
  const int32_t room = *length;
  *found = 0;
  *length = 0;
  Axes axes(d->face);
  if (axes.Count() == 0 || index >= axes.var->num_namedstyles) return nullptr;
  const std::u16string name = SfntName(d->face, axes.var->namedstyle[index].strid);
  *length = static_cast<int32_t>(name.size());
  // Length is already set here, so a caller whose buffer is too small, or null, learns the size
  // and can call again. The copy below adds no terminator.
  if (room < 0 || name.size() > static_cast<size_t>(room) || (buffer == nullptr && !name.empty())) return nullptr;
  name.copy(buffer, name.size());
  *found = 1;
  return nullptr;
}

// Checks its arguments like the other procs, then reports that there is no such name, for any
// index.
MIVErrorHandle T1EncName(TLObj font, int32_t* found, TLWord, MIVStringAtom* name) {
  if (Font(font) == nullptr || found == nullptr || name == nullptr) return BadFont();
  *found = 0;
  *name = nullptr;
  return nullptr;
}

MIVErrorHandle Shadow(TLObj font, TLOut object) {
  FontDict* d = Font(font);
  if (d == nullptr || object == nullptr) return BadFont();
  *object = d->shadow.handle;
  // The caller gets a reference of its own to release. A font without a shadow gives null and
  // success.
  if (*object) AddRefContainer(*object);
  return nullptr;
}
MIVErrorHandle NoObject(TLObj font, TLOut object) {
  if (Font(font) == nullptr || object == nullptr) return BadFont();
  *object = nullptr;
  return nullptr;
}
int32_t NumComponents(const FontDict& d) { return static_cast<int32_t>(d.components.size()); }

// The component's font or encoding, with a reference for the caller (0 for a component without
// an encoding).
template <bool Encoding>
MIVErrorHandle NthComponent(TLObj font, TLWord index, TLOut object) {
  // Cleared before the checks, so an error leaves no stale handle behind.
  if (object) *object = nullptr;
  FontDict* d = Font(font);
  if (d == nullptr || object == nullptr) return BadFont();
  // Unlike the glyph and axis names, an index past the end is an error here.
  if (index >= d->components.size()) return TLError("no such component", 3);
  const FontComponent& c = *d->components[index];
  *object = Encoding ? c.encoding.handle : c.font.handle;
  if (*object) AddRefContainer(*object);
  return nullptr;
}
MIVErrorHandle NthComponentMatrix(TLObj font, TLWord index, float* matrix) {
  FontDict* d = Font(font);
  if (d == nullptr || matrix == nullptr) return BadFont();
  if (index >= d->components.size()) return TLError("no such component", 3);
  // Copies the whole matrix array of the component, so the caller must bring room for all of it;
  // an error writes nothing.
  std::memcpy(matrix, d->components[index]->matrix, sizeof d->components[index]->matrix);
  return nullptr;
}

// Serves both GetKOMCFMA and GetKOMRLBL, which therefore give the same bytes, and the font matters
// only as a valid handle.
MIVErrorHandle KOMBytes(TLObj font, int32_t* found, void* buffer, int32_t* size) {
  if (Font(font) == nullptr || found == nullptr || size == nullptr) return BadFont();
  // Size is room on entry and the table size on return, so the room is saved before it is
  // overwritten.
  const int32_t room = *size;
  *size = static_cast<int32_t>(gKOMTables.size());
  *found = 0;
  if (!gHasKOMTables) {
    *size = 0;
    return nullptr;
  }
  // A null or short buffer is no error: found stays 0 and size tells the room needed.
  if (buffer == nullptr || room < *size) return nullptr;
  std::memcpy(buffer, gKOMTables.data(), gKOMTables.size());
  *found = 1;
  return nullptr;
}

// Only found is written; the other results stay as the caller left them.
MIVErrorHandle NoROS(TLObj font, int32_t* found, MIVStringAtom*, MIVStringAtom*, int32_t*) {
  if (Font(font) == nullptr || found == nullptr) return BadFont();
  *found = 0;
  return nullptr;
}

MIVErrorHandle NthCharmap(TLObj font, TLWord index, uint16_t* platform, uint16_t* encoding,
                          uint16_t* format, uint16_t* language) {
  FontDict* d = Font(font);
  if (d == nullptr || !platform || !encoding || !format || !language) return BadFont();
  if (index >= static_cast<TLWord>(d->face->num_charmaps)) return TLError("no such cmap", 3);
  FT_CharMap map = d->face->charmaps[index];
  *platform = map->platform_id;
  *encoding = map->encoding_id;
  // FreeType gives -1 for a charmap that does not come from an SFNT cmap table, which is reported
  // as format 0.
  const FT_Long f = FT_Get_CMap_Format(map);
  *format = f < 0 ? 0 : static_cast<uint16_t>(f);
  *language = static_cast<uint16_t>(FT_Get_CMap_Language_ID(map));
  return nullptr;
}

MIVErrorHandle BitmapSizeList(TLObj font, int32_t* found, int32_t* words) {
  FontDict* d = Font(font);
  if (d == nullptr || found == nullptr) return BadFont();
  *found = d->face->num_fixed_sizes > 0 ? 1 : 0;
  // The words are optional, but when given they need room for as many entries as BitmapSizes
  // reports. Sizes are 26.6 fixed point and adding 32 rounds to the nearest pixel: 12.5 is stored
  // as 800, and (800 + 32) >> 6 gives 13.
  if (words)
    for (int i = 0; i < d->face->num_fixed_sizes; ++i)
      words[i] = static_cast<int32_t>((d->face->available_sizes[i].y_ppem + 32) >> 6);
  return nullptr;
}

// Which 0 gives the face's bounding box with y growing upward. Any other value gives a box one em
// wide from ascender to descender, with the signs turned so that y grows downward.
template <int Which>
MIVErrorHandle Box(TLObj font, float* box) {
  FontDict* d = Font(font);
  if (d == nullptr || box == nullptr) return BadFont();
  FT_Face f = d->face;
  if (Which == 0) {
    box[0] = static_cast<float>(Em(f, f->bbox.xMin));
    box[1] = static_cast<float>(Em(f, f->bbox.yMin));
    box[2] = static_cast<float>(Em(f, f->bbox.xMax));
    box[3] = static_cast<float>(Em(f, f->bbox.yMax));
  } else {
    box[0] = 0.0f;
    // With 1000 units per em, ascender 800 and descender -200, the box is 0, -0.8, 1, 0.2.
    box[1] = static_cast<float>(Em(f, -f->ascender));
    box[2] = 1.0f;
    box[3] = static_cast<float>(Em(f, -f->descender));
  }
  return nullptr;
}

MIVErrorHandle HorizontalMetrics(TLObj font, float* a, float* b, float* c) {
  FontDict* d = Font(font);
  if (d == nullptr || !a || !b || !c) return BadFont();
  // The third result is the line gap, what is left of the line height once ascent and descent are
  // taken off. The descender is negative, so it is added: 1200 - 800 + (-200) leaves 200 units, or
  // 0.2 at 1000 per em.
  FT_Face f = d->face;
  *a = static_cast<float>(Em(f, f->ascender));
  *b = static_cast<float>(Em(f, f->descender));
  *c = static_cast<float>(Em(f, f->height - f->ascender + f->descender));
  return nullptr;
}
MIVErrorHandle Underline(TLObj font, float* a, float* b) {
  FontDict* d = Font(font);
  if (d == nullptr || !a || !b) return BadFont();
  *a = static_cast<float>(Em(d->face, d->face->underline_position));
  *b = static_cast<float>(Em(d->face, d->face->underline_thickness));
  return nullptr;
}
MIVErrorHandle IdeoUnderline(TLObj font, float* a, float* b, float* c) {
  // The third result is optional and set before the font is checked, so it is 0 even when
  // Underline then returns an error.
  if (c) *c = 0.0f;
  return Underline(font, a, b);
}

// Only a faux font has a description; for others found is 0 and desc stays untouched. Null desc
// asks just whether there is one.
MIVErrorHandle FontDesc(TLObj font, int32_t* found, TLFontDesc* desc) {
  FontDict* d = Font(font);
  if (d == nullptr || found == nullptr) return BadFont();
  *found = d->faux ? 1 : 0;
  if (d->faux && desc) *desc = d->fauxDesc;
  return nullptr;
}

MIVErrorHandle WinLogFont(TLObj font, int32_t* found, TLLogFontW* lf) {
  FontDict* d = Font(font);
  if (d == nullptr || found == nullptr || lf == nullptr) return BadFont();
  // Fields not set below must read as 0, and the caller's memory may hold anything.
  std::memset(lf, 0, sizeof *lf);
  lf->weight = WeightClass(*d);
  lf->italic = (d->face->style_flags & FT_STYLE_FLAG_ITALIC) ? 1 : 0;
  lf->charSet = 1;
  const std::string family = FamilyOf(d->face);
  // Latin-1 units of the family name; the face name keeps room for its terminator.
  size_t n = 0;
  // At most 31 units are copied, so a family name of 40 bytes loses its last 9. The cast to
  // unsigned keeps a byte such as 0xE9 at 0x00E9 instead of extending its sign.
  for (; n < family.size() && n < 31; ++n)
    lf->faceName[n] = static_cast<unsigned char>(family[n]);
  lf->faceName[n] = 0;
  *found = family.empty() ? 0 : 1;
  return nullptr;
}

// The stand-in's platform menu name of a font is its family name (Latin-1 widened).
MIVErrorHandle PlatformMenuName(TLObj font, int32_t* found, char16_t* buffer, int32_t* length,
                                TLWord, TLWord) {
  FontDict* d = Font(font);
  if (d == nullptr || found == nullptr || length == nullptr) return BadFont();
  const std::string family = FamilyOf(d->face);
  // Saved before length is overwritten with the name's size, as in InstanceName.
  const int32_t room = *length;
  *length = static_cast<int32_t>(family.size());
  *found = 0;
  // A null or short buffer still gets the length, so a caller can ask twice. No terminator is
  // counted or written.
  if (buffer == nullptr || room < *length) return nullptr;
  for (size_t i = 0; i < family.size(); ++i) buffer[i] = static_cast<unsigned char>(family[i]);
  *found = 1;
  return nullptr;
}

// ---- Caller-defined values. ----
bool AnsweredKey(const std::string& key) {
  // Names that IsKeyDefined reports as defined for every font, whether or not a caller set them.
  // The comparison is exact, including case.
  static const char* const kKeys[] = {"fontname", "familyname", "stylename", "fullname",
                                      "numglyphs", "unitsPerEm", "fontbbox"};
  for (const char* k : kKeys)
    if (key == k) return true;
  return false;
}

// Copies the key's text, so an entry in a font's values does not depend on the life of the atom.
MIVErrorHandle KeyText(MIVStringAtom key, std::string* text) {
  Atom* a = FromHandle(key);
  if (a == nullptr) return TLError("no key", 3);
  *text = a->text;
  return nullptr;
}

// The two last words are not used. Armed can end the call before the arguments are looked at.
MIVErrorHandle SetValue(TLObj font, MIVStringAtom key, const TLWord* value, TLWord, TLWord) {
  if (MIVErrorHandle e = Armed("TLFontDictSetValueProc")) return e;
  FontDict* d = Font(font);
  if (d == nullptr || value == nullptr) return BadFont();
  std::string k;
  if (MIVErrorHandle e = KeyText(key, &k)) return e;
  // Stores the word itself and replaces an earlier one. If it is a pointer or a handle, no
  // reference is taken, so the caller must keep its target alive.
  d->values[k] = *value;
  return nullptr;
}

// An unset key gives 0 with success, the same as a stored 0; IsKeyDefined tells the two apart for
// keys outside the fixed list.
MIVErrorHandle GetValue(TLObj font, TLWord* value, MIVStringAtom key) {
  if (MIVErrorHandle e = Armed("TLFontDictGetValueProc")) return e;
  FontDict* d = Font(font);
  if (d == nullptr || value == nullptr) return BadFont();
  std::string k;
  if (MIVErrorHandle e = KeyText(key, &k)) return e;
  auto it = d->values.find(k);
  *value = it == d->values.end() ? 0 : it->second;
  return nullptr;
}

MIVErrorHandle IsKeyDefined(TLObj font, int32_t* defined, MIVStringAtom key) {
  FontDict* d = Font(font);
  if (d == nullptr || defined == nullptr) return BadFont();
  std::string k;
  if (MIVErrorHandle e = KeyText(key, &k)) return e;
  *defined = (d->values.count(k) || AnsweredKey(k)) ? 1 : 0;
  return nullptr;
}

// Removing a key that was not set succeeds too. Keys named in AnsweredKey still count as defined
// afterwards, and removing kStatusKey brings the status back to 0.
MIVErrorHandle UndefineKey(TLObj font, MIVStringAtom key) {
  FontDict* d = Font(font);
  if (d == nullptr) return BadFont();
  std::string k;
  if (MIVErrorHandle e = KeyText(key, &k)) return e;
  d->values.erase(k);
  return nullptr;
}

}  // namespace

// FreeType may leave the names null; an empty string lets callers test for that and avoids
// building a string from a null pointer.
std::string FamilyOf(FT_Face face) { return face->family_name ? face->family_name : ""; }
std::string StyleOf(FT_Face face) { return face->style_name ? face->style_name : ""; }
// A name stored in the FontDict goes before the one in the face, so two FontDicts over the same
// face can carry different names.
std::string PostScriptNameOf(const FontDict& dict) {
  if (!dict.fontName.empty()) return dict.fontName;
  const char* name = FT_Get_Postscript_Name(dict.face);
  return name ? name : "";
}

// Each entry ties a selector and a proc name to a function whose signature P hides from the
// compiler, so a wrong pairing would show only when called. Several entries share one function on
// purpose, where the answer is the same.
void RegisterValues() {
  const char* fd = "TLFontDictInterface";
  auto word = [&](const char* selector, const char* proc, MIVProcPtr p) {
    Register(fd, selector, proc, p);
  };
  word("GetNumKOMComponents", "TLFontDictGetNumKOMComponentsProc", P(&WordProc<NumComponents>));
  word("GetCharSetVariant", "TLFontDictGetCharSetVariantProc", P(&WordProc<Zero>));
  word("GetFontType", "TLFontDictGetFontTypeProc", P(&WordProc<FontType>));
  // Type and technology give the same number, that of Technology.
  word("GetFontTechnology", "TLFontDictGetFontTechnologyProc", P(&WordProc<FontType>));
  word("GetNotdefGlyphID", "TLFontDictGetNotdefGlyphIDProc", P(&WordProc<Zero>));
  word("GetNumGlyphs", "TLFontDictGetNumGlyphsProc", P(&WordProc<NumGlyphs>));
  word("GetPermissions", "TLFontDictGetPermissionsProc", P(&WordProc<Permissions>));
  word("GetStyle", "TLFontDictGetStyleProc", P(&WordProc<Style>));
  word("GetSyntheticStyle", "TLFontDictGetSyntheticStyleProc", P(&WordProc<SyntheticStyle>));
  word("GetNumGlyphNames", "TLFontDictGetNumGlyphNamesProc", P(&WordProc<NumGlyphNames>));
  word("GetNumAvailablecmaps", "TLFontDictGetNumAvailablecmapsProc", P(&WordProc<NumCharmaps>));
  word("GetNumPaths", "TLFontDictGetNumPathsProc", P(&WordProc<NumPaths>));
  word("GetNumInstalledMMInstances", "TLFontDictGetNumInstalledMMInstancesProc",
       P(&WordProc<NumInstances>));
  word("GetNumAvailableBitmapSizes", "TLFontDictGetNumAvailableBitmapSizesProc",
       P(&WordProc<BitmapSizes>));
  word("GetFontStatus", "TLFontDictGetFontStatusProc", P(&WordProc<Status>));
  word("WasEmbedded", "TLFontDictWasEmbeddedProc", P(&WordProc<WasEmbedded>));
  word("CJKHasPropHorizMetrics", "TLFontDictCJKHasPropHorizMetricsProc", P(&WordProc<Zero>));
  word("IsCFF", "TLFontDictIsCFFProc", P(&WordProc<IsCFFFlag>));
  word("IsSING", "TLFontDictIsSINGProc", P(&WordProc<Zero>));
  word("HasWidthsOnly", "TLFontDictHasWidthsOnlyProc", P(&WordProc<Zero>));
  word("HasOutlines", "TLFontDictHasOutlinesProc", P(&WordProc<HasOutlines>));
  word("HasPropRoman", "TLFontDictHasPropRomanProc", P(&WordProc<HasPropRoman>));
  word("CJKHasPropVertMetrics", "TLFontDictCJKHasPropVertMetricsProc", P(&WordProc<HasVertical>));
  word("UsesStandardEncoding", "TLFontDictUsesStandardEncodingProc", P(&WordProc<Zero>));
  word("GetWeightClass", "TLFontDictGetWeightClassProc", P(&ShortProc<WeightClass>));
  word("GetWidthClass", "TLFontDictGetWidthClassProc", P(&ShortProc<WidthClass>));
  word("GetAngleClass", "TLFontDictGetAngleClassProc", P(&ShortProc<ShortZero>));
  word("GetVersion", "TLFontDictGetVersionProc", P(&ShortProc<Version>));
  word("GetItalicAngle", "TLFontDictGetItalicAngleProc", P(&ItalicAngle));
  word("GetUnitsPerEm", "TLFontDictGetUnitsPerEmProc", P(&UnitsPerEm));
  word("GetFontName", "TLFontDictGetFontNameProc", P(&FontName));
  word("GetBoldTogglePSName", "TLFontDictGetBoldTogglePSNameProc", P(&NoName));
  word("GetItalicTogglePSName", "TLFontDictGetItalicTogglePSNameProc", P(&NoName));
  word("GetNthGlyphName", "TLFontDictGetNthGlyphNameProc", P(&GlyphName));
  word("GetNthDesignAxesName", "TLFontDictGetNthDesignAxesNameProc", P(&AxisName));
  word("GetNthDefaultT1EncGlyphName", "TLFontDictGetNthDefaultT1EncGlyphNameProc",
       P(&T1EncName));
  word("GetNthPlatformT1EncGlyphName", "TLFontDictGetNthPlatformT1EncGlyphNameProc",
       P(&T1EncName));
  word("GetShadowFont", "TLFontDictGetShadowFontProc", P(&Shadow));
  word("GetCMapFromFONDName", "TLFontDictGetCMapFromFONDNameProc", P(&NoObject));
  word("GetNthKOMComponent", "TLFontDictGetNthKOMComponentProc", P(&NthComponent<false>));
  word("GetNthKOMEncoding", "TLFontDictGetNthKOMEncodingProc", P(&NthComponent<true>));
  word("GetNthKOMMatrix", "TLFontDictGetNthKOMMatrixProc", P(&NthComponentMatrix));
  word("GetKOMCFMA", "TLFontDictGetKOMCFMAProc", P(&KOMBytes));
  word("GetKOMRLBL", "TLFontDictGetKOMRLBLProc", P(&KOMBytes));
  word("GetROS", "TLFontDictGetROSProc", P(&NoROS));
  word("GetNthAvailablecmap", "TLFontDictGetNthAvailablecmapProc", P(&NthCharmap));
  word("GetAvailableBitmapSizes", "TLFontDictGetAvailableBitmapSizesProc", P(&BitmapSizeList));
  word("GetDesignAxesLimits", "TLFontDictGetDesignAxesLimitsProc", P(&AxisValues<true>));
  word("GetDefaultDesignVector", "TLFontDictGetDefaultDesignVectorProc", P(&AxisValues<false>));
  word("GetInstalledMMInstanceDVs", "TLFontDictGetInstalledMMInstanceDVsProc", P(&InstanceVectors));
  word("GetNthInstalledMMInstanceName", "TLFontDictGetNthInstalledMMInstanceNameProc", P(&InstanceName));
  word("GetFontBBox", "TLFontDictGetFontBBoxProc", P(&Box<0>));
  // The ideographic em box and the ICF box are both the box from ascender to descender, through
  // the same Box<1>.
  word("GetIdeoEmBBox", "TLFontDictGetIdeoEmBBoxProc", P(&Box<1>));
  word("GetICFBox", "TLFontDictGetICFBoxProc", P(&Box<1>));
  word("GetHorizontalMetrics", "TLFontDictGetHorizontalMetricsProc", P(&HorizontalMetrics));
  word("GetUnderlineInfo", "TLFontDictGetUnderlineInfoProc", P(&Underline));
  word("GetIdeoUnderlineInfo", "TLFontDictGetIdeoUnderlineInfoProc", P(&IdeoUnderline));
  word("GetFontDesc", "TLFontDictGetFontDescProc", P(&FontDesc));
  word("GetWinLOGFONT", "TLFontDictGetWinLOGFONTProc", P(&WinLogFont));
  word("GetPlatformMenuName", "TLFontDictGetPlatformMenuNameProc", P(&PlatformMenuName));
  word("SetValue", "TLFontDictSetValueProc", P(&SetValue));
  word("GetValue", "TLFontDictGetValueProc", P(&GetValue));
  word("IsKeyDefined", "TLFontDictIsKeyDefinedProc", P(&IsKeyDefined));
  word("UndefineKey", "TLFontDictUndefineKeyProc", P(&UndefineKey));
}

}  // namespace miv_broker::font_engine

// Affects every font in the process until it is set again; a negative value gives the fonts their
// own bits back.
extern "C" void TLStandInTestOverridePermissions(int32_t bits) {
  miv_broker::font_engine::gPermissionsOverride = bits;
}

extern "C" void TLStandInTestSetKOMTables(const void* bytes, int32_t count) {
  using namespace miv_broker::font_engine;
  // A negative count takes the tables away, while 0 leaves them present but empty.
  gHasKOMTables = count >= 0;
  const auto* b = static_cast<const unsigned char*>(bytes);
  // The bytes are copied, so the caller may free its own. Null bytes or a count of 0 or less give
  // a length of 0.
  gKOMTables.assign(b, b + (count > 0 && b ? count : 0));
}
