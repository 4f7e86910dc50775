// TLGetValue and TLGetValueSize: a font's properties by key text in one flat format. Every
// value is built whole in memory of the call's own first and copied only when it fits, so no
// engine answer and no move of bytes can reach past the caller's buffer.
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "fonts/classic/cache_maps.h"
#include "fonts/classic/classic_barrier.h"
#include "fonts/classic/font_dict_queries.h"
#include "fonts/classic/stack_or_heap_holder.h"
#include "fonts/classic/tl_classic_calls.h"
#include "fonts/classic/tl_font_calls.h"
#include "fonts/numeric/fixed_matrix.h"
#include "fonts/numeric/fixed_saturate.h"

namespace tl_classic {
namespace {

namespace Sel = TLFontDictInterfaceSel;

// The bytes of one value.
class ValueBytes {
 public:
  // Adds 4 bytes in the machine's own byte order, the same form in which the caller reads the
  // buffer back.
  void Word(int32_t v) { Raw(&v, sizeof v); }
  void Fixed(float v) { Word(FixedTruncFromFloat(v)); }
  // Stores the pointer itself, not the text behind it, so an entry takes 8 bytes in a 64-bit
  // process and whatever it points to must outlive this object.
  void Pointer(const void* p) { Raw(&p, sizeof p); }
  void Handle(MIVContainerHandle h) { Raw(&h, sizeof h); }
  // Appends without padding or alignment; a layout that needs either has to get it from the order
  // and width of what is added.
  void Raw(const void* data, size_t n) {
    const auto* b = static_cast<const unsigned char*>(data);
    bytes_.insert(bytes_.end(), b, b + n);
  }
  // The extra byte is the terminating NUL, so "abc" adds 4 bytes.
  void Text(const std::string& text) { Raw(text.c_str(), text.size() + 1); }
  size_t Size() const { return bytes_.size(); }
  const unsigned char* Data() const { return bytes_.data(); }

 private:
  std::vector<unsigned char> bytes_;
};

// Builds pointer lists only when asked for the value: a size query interns nothing.
struct Build {
  // Held by reference, so a Build must not outlive the font reference it was made from.
  const TLFontDictRef& font;
  // Both modes have to produce the same layout, since a caller sizes its buffer from a build with
  // false and fills it from one with true.
  bool forValue;
  ValueBytes out;

  // The result is copied into the caller's buffer while the MIVString is often a temporary, so the
  // interned text is stored and not a pointer into s. A size query gets null, which takes the same
  // room.
  const char* Intern(const MIVString& s) { return forValue ? InternString(s) : nullptr; }
  const char* InternText(const char* s) { return forValue ? InternCString(s) : nullptr; }
};

// An empty text counts as no value: nothing is appended and the caller sees false.
bool Text(Build& b, const MIVString& text) {
  if (text.Empty() || text.Text()[0] == 0) return false;
  b.out.Text(text.Text());
  return true;
}

// Works in two passes: a null output yields the byte count with the NUL, then the text is fetched
// into a buffer of that size. A name "Sans" gives 5 both times. Size queries run both passes too,
// because the length is known only after narrowing.
bool NameValue(Build& b, FontNameKey key) {
  int32_t size = 0;
  if (!GetFontNameValue(key, 0, b.font, nullptr, &size, true) || size <= 0) return false;
  std::vector<char> text(static_cast<size_t>(size));
  if (!GetFontNameValue(key, 0, b.font, text.data(), &size, true)) return false;
  b.out.Raw(text.data(), static_cast<size_t>(size));
  return true;
}

// Proc fixes how many floats the engine fills in, and n must match it: 4 for a box, 3 and 2 for
// the other two forms. n cannot exceed the 4 elements of v.
template <typename Proc>
bool Fixeds(Build& b, int32_t selector, int n) {
  float v[4] = {};
  // The choice is made at compile time because the three signatures take different arguments, and
  // only the matching call would compile for a given Proc.
  if constexpr (std::is_same_v<Proc, TLFontDictGetBoxProc>)
    CallFontDict<Proc>(selector, b.font.Get(), v);
  else if constexpr (std::is_same_v<Proc, TLFontDictGetFloats3Proc>)
    CallFontDict<Proc>(selector, b.font.Get(), &v[0], &v[1], &v[2]);
  else
    CallFontDict<Proc>(selector, b.font.Get(), &v[0], &v[1]);
  for (int i = 0; i < n; ++i) b.out.Fixed(v[i]);
  return true;
}

// Writes a length word followed by the raw bytes, so a 10-byte table becomes a 14-byte value. The
// first call passes no buffer and is used only for the length.
bool Bytes(Build& b, int32_t selector) {
  int32_t found = 0, n = 0;
  CallFontDict<TLFontDictGetBytesProc>(selector, b.font.Get(), &found, nullptr, &n);
  if (n <= 0) return false;
  std::vector<unsigned char> table(static_cast<size_t>(n));
  // A size query skips the second fetch and appends the zeroed vector, which already has the right
  // length.
  if (b.forValue) {
    int32_t room = n;
    CallFontDict<TLFontDictGetBytesProc>(selector, b.font.Get(), &found, table.data(), &room);
    // The second answer may be shorter than the first and then sets the length. A longer one is
    // refused, since the vector holds only n bytes.
    if (!found || room < 0 || room > n) return false;
    n = room;
  }
  b.out.Word(n);
  b.out.Raw(table.data(), static_cast<size_t>(n));
  return true;
}

// which selects the part: 0 is the registry, 1 the ordering and 2 the supplement. The first two
// are text, the last a single word that OneWord reads back.
bool ROS(Build& b, int which) {
  MIVStringAtom registry = nullptr, ordering = nullptr;
  int32_t found = 0, supplement = 0;
  CallFontDict<TLFontDictGetROSProc>(Sel::GetROS, b.font.Get(), &found, &registry, &ordering,
                                     &supplement);
  MIVString r(found ? registry : nullptr, true), o(found ? ordering : nullptr, true);
  if (!found) return false;
  if (which == 2) {
    b.out.Word(supplement);
    return true;
  }
  return Text(b, which == 0 ? r : o);
}

bool CMapFromFOND(Build& b, std::string* name) {
  // Detach hands the reference from the untyped holder to the typed one, so exactly one of them is
  // left to release it.
  TLCMapRef cmap =
      AdoptAs<TLCMapRef>(DictObject(b.font, Sel::GetCMapFromFONDName).Detach());
  if (!cmap) return false;
  MIVString text = cmap.GetName();
  if (text.Empty() || text.Text()[0] == 0) return false;
  *name = text.Text();
  return true;
}

// Produces a list of name pointers closed by a null pointer: 3 CMaps give 4 pointers, or 32 bytes
// in a 64-bit process. A size query needs the count alone and fetches no CMap.
bool AvailableCMaps(Build& b) {
  // The engine answers these questions through its font-set interface, so a set is created just
  // for the duration of this call.
  TLFontSetRef set = TLFontSetRef::New(1);
  int32_t count = 0;
  CallFontSet<TLFontSetGetNumAvailableCMapsProc>(TLFontSetInterfaceSel::GetNumAvailableCMaps,
                                                 set.Get(), b.font.Get(), &count);
  if (count <= 0) return false;
  for (int32_t i = 0; i < count; ++i) {
    const char* name = nullptr;
    if (b.forValue) {
      MIVContainerHandle raw = nullptr;
      CallFontSet<TLFontSetGetNthAvailableCMapProc>(TLFontSetInterfaceSel::GetNthAvailableCMap,
                                                    set.Get(), b.font.Get(),
                                                    static_cast<TLWord>(i), &raw);
      TLCMapRef cmap = AdoptAs<TLCMapRef>(raw);
      if (cmap) name = b.Intern(cmap.GetName());
    }
    b.out.Pointer(name);
  }
  b.out.Pointer(nullptr);
  return true;
}

// Lists all paths of the font as pointers with a closing null, unlike the other name keys, which
// put their text directly into the value.
bool FullPaths(Build& b) {
  const int32_t count = DictWord(b.font, Sel::GetNumPaths);
  if (count <= 0) return false;
  for (int32_t i = 0; i < count; ++i) {
    const char* text = nullptr;
    if (b.forValue) {
      char path[260];
      // Reset for each path, because the call below replaces it with the number of bytes written.
      int32_t size = sizeof path;
      // A path that takes more than 259 bytes plus its NUL, or cannot be narrowed, makes the whole
      // value fail instead of leaving a gap in the list.
      if (!GetFontNameValue(FontNameKey::kFullPath, i, b.font, path, &size, true)) return false;
      text = b.InternText(path);
    }
    b.out.Pointer(text);
  }
  b.out.Pointer(nullptr);
  return true;
}

// Same layout as the path list, with count + 1 pointers. Names are fetched only when the value
// itself is wanted.
bool GlyphNames(Build& b) {
  const int32_t count = DictWord(b.font, Sel::GetNumGlyphNames);
  if (count <= 0) return false;
  for (int32_t i = 0; i < count; ++i)
    b.out.Pointer(b.forValue ? b.Intern(DictNthAtom(b.font, Sel::GetNthGlyphName, i)) : nullptr);
  b.out.Pointer(nullptr);
  return true;
}

bool CodePages(Build& b) {
  const int32_t count = b.font.GetNumCodePages();
  if (count <= 0) return false;
  // The count takes a full pointer-sized slot, so the records after it, which contain a pointer,
  // begin at a pointer-aligned offset.
  b.out.Pointer(reinterpret_cast<const void*>(static_cast<uintptr_t>(count)));
  for (int32_t i = 0; i < count; ++i) {
    TLCodePageRecord record{};
    b.font.GetNthCodePage(i, &record);
    // One element longer than the engine's name field and filled with zeros, so the text is
    // terminated even when that field is full.
    char name[sizeof record.name / sizeof record.name[0] + 1] = {};
    // Copies the low byte of each 16-bit character and stops at the first zero or at the end of
    // the field; 0x0041 becomes 0x41.
    for (size_t k = 0; k + 1 < sizeof name && k < sizeof record.name / 2 && record.name[k]; ++k)
      name[k] = static_cast<char>(record.name[k] & 0xFF);
    const TLCodePageValue value{record.codePage, b.forValue ? b.InternText(name) : nullptr,
                                {record.words[0], record.words[1]}};
    // Appended as the struct lies in memory, padding included, so the caller can read the records
    // as an array of TLCodePageValue.
    b.out.Raw(&value, sizeof value);
  }
  return true;
}

// The value is a plain array of 256 pointers indexed by character code, with no count and no
// closing null: 2048 bytes in a 64-bit process.
bool Type1Encoding(Build& b, int32_t selector) {
  for (int32_t code = 0; code < 256; ++code) {
    int32_t found = 0;
    MIVStringAtom atom = nullptr;
    CallFontDict<TLFontDictGetT1EncNameProc>(selector, b.font.Get(), &found,
                                             static_cast<TLWord>(code), &atom);
    MIVString name(atom, true);
    // Code 0 decides for the whole encoding: if it has no name, the font is taken to have no
    // encoding under this selector.
    if (code == 0 && (!found || name.Empty())) return false;
    // A size query ends after the check of code 0 and adds all 256 empty slots at once, sparing
    // the other 255 engine calls.
    if (!b.forValue) {
      b.out.Raw(std::string(256 * sizeof(void*), '\0').data(), 256 * sizeof(void*));
      return true;
    }
    // A code without a name still gets a null slot, which keeps the position equal to the code.
    b.out.Pointer(found ? b.Intern(name) : nullptr);
  }
  return true;
}

// Serves three keys whose lengths follow from the number of axes. None of them carries a count or
// an end mark, so a caller takes the number from "numdesignaxes".
bool DesignAxes(Build& b, int32_t key) {
  const int32_t axes = DictWord(b.font, Sel::GetNumDesignAxes);
  if (axes <= 0) return false;
  if (key == kDesignaxes) {
    for (int32_t i = 0; i < axes; ++i)
      b.out.Pointer(b.forValue ? b.Intern(DictNthAtom(b.font, Sel::GetNthDesignAxesName, i))
                               : nullptr);
    return true;
  }
  // The limits take two numbers per axis: 2 axes give 4 values, or 16 bytes, while the default
  // vector gives 2 values, or 8 bytes.
  const int32_t n = key == kDesignaxeslimits ? 2 * axes : axes;
  StackOrHeapHolder<float, 16> values;
  // Resized only beyond the built-in 16 floats, because the holder refuses to be made smaller.
  if (static_cast<size_t>(n) > values.Capacity()) values.Resize(static_cast<size_t>(n));
  int32_t found = 0;
  CallFontDict<TLFontDictGetFloatsProc>(
      key == kDesignaxeslimits ? Sel::GetDesignAxesLimits : Sel::GetDefaultDesignVector,
      b.font.Get(), &found, values.Data());
  if (!found) return false;
  for (int32_t i = 0; i < n; ++i) b.out.Fixed(values.Data()[i]);
  return true;
}

// Gives a null-terminated pointer list. The value can be shorter than the size query promised,
// since that reserves a slot for each instance, but it does not grow longer.
bool MMInstanceNames(Build& b) {
  if (DictWord(b.font, Sel::GetNumDesignAxes) <= 0) return false;
  const int32_t count = DictWord(b.font, Sel::GetNumInstalledMMInstances);
  auto p = tl_client::RequireProc<TLFontDictGetNthMMInstanceNameProc>(
      gTLFontDictInterfaceTable, Sel::GetNthInstalledMMInstanceName);
  if (!b.forValue) {
    // Runs to count inclusive to make room for the closing null: 3 instances reserve 4 slots.
    for (int32_t i = 0; i <= count; ++i) b.out.Pointer(nullptr);
    return true;
  }
  for (int32_t i = 0; i < count; ++i) {
    char16_t name[256];
    int32_t length = 256, found = 0;
    tl_client::Check(p(b.font.Get(), &found, static_cast<TLWord>(i), name, &length));
    // The first name that is missing or has an impossible length ends the list. With 3 instances
    // and the second one refused, the result is one name and the closing null.
    if (!found || length < 0 || length > 256) break;
    char narrow[257];
    int32_t size = sizeof narrow;
    // A name that cannot be narrowed, or needs more than 256 bytes before its NUL, becomes an
    // empty string, so later names keep their instance's position.
    if (!NarrowFontText(narrow, &size, b.font, name, length, true)) narrow[0] = 0;
    b.out.Pointer(b.InternText(narrow));
  }
  b.out.Pointer(nullptr);
  return true;
}

// Stores the number of floats, not of instances, followed by the values. 4 axes and 3 instances
// give the word 12 and 12 fixed-point words, 52 bytes in all.
bool MMInstances(Build& b) {
  const int32_t axes = DictWord(b.font, Sel::GetNumDesignAxes);
  if (axes <= 0) return false;
  const int32_t instances = DictWord(b.font, Sel::GetNumInstalledMMInstances);
  const int64_t n64 = static_cast<int64_t>(axes) * instances;
  // The product is formed in 64 bits and capped at 16777216 values before it is narrowed to 32
  // bits or used to size a buffer.
  if (instances < 0 || n64 > (1 << 24)) return false;
  const auto n = static_cast<int32_t>(n64);
  StackOrHeapHolder<float, 16> values;
  if (static_cast<size_t>(n) > values.Capacity()) values.Resize(static_cast<size_t>(n));
  int32_t found = 0;
  // A font with axes but no installed instances skips the engine call and still has a value, the
  // single word 0.
  if (n > 0)
    CallFontDict<TLFontDictGetFloatsProc>(Sel::GetInstalledMMInstanceDVs, b.font.Get(), &found,
                                          values.Data());
  if (n > 0 && !found) return false;
  b.out.Word(n);
  for (int32_t i = 0; i < n; ++i) b.out.Fixed(values.Data()[i]);
  return true;
}

// The description's words come first in their own order, then the size, truncated to a whole
// number and clamped to the 32-bit range.
bool FauxInfo(Build& b) {
  TLFontDesc desc{};
  int32_t found = 0;
  CallFontDict<TLFontDictGetFontDescProc>(Sel::GetFontDesc, b.font.Get(), &found, &desc);
  if (!found) return false;
  for (int32_t w : desc.words) b.out.Word(w);
  b.out.Word(SaturateTruncToInt32(desc.size));
  return true;
}

// The face name as 8-bit text (UTF-8, the client's narrow code page) with its terminator in 32
// bytes; false when it does not fit.
bool NarrowFaceName(const char16_t* name, char (&out)[32]) {
  size_t n = 0;
  for (size_t i = 0; i < 32 && name[i] != 0; ++i) {
    const char16_t c = name[i];
    char bytes[3];
    size_t k = 0;
    if (c < 0x80) {
      bytes[k++] = static_cast<char>(c);
    } else if (c < 0x800) {
      // Two-byte form for characters from 0x80 to 0x7FF: 0xE9 becomes 0xC3 0xA9.
      bytes[k++] = static_cast<char>(0xC0 | (c >> 6));
      bytes[k++] = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c >= 0xD800 && c < 0xE000) {
      // Surrogates are refused, paired or not, so no character needs more than the 3 bytes of the
      // local buffer.
      return false;
    } else {
      // Three-byte form for the remaining characters: 0x20AC becomes 0xE2 0x82 0xAC.
      bytes[k++] = static_cast<char>(0xE0 | (c >> 12));
      bytes[k++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      bytes[k++] = static_cast<char>(0x80 | (c & 0x3F));
    }
    // At most 31 bytes are accepted, which leaves one for the NUL. Ten three-byte characters make
    // 30 and pass; an eleventh would make 33 and the name is refused, not cut.
    if (n + k >= 32) return false;
    std::memcpy(out + n, bytes, k);
    n += k;
  }
  out[n] = 0;
  return true;
}

// Lays the value out like the Windows LOGFONTA structure: five 32-bit fields, eight single bytes
// and a 32-byte face name, 60 bytes together.
bool WinLogFont(Build& b) {
  TLLogFontW w{};
  int32_t found = 0;
  CallFontDict<TLFontDictGetWinLOGFONTProc>(Sel::GetWinLOGFONT, b.font.Get(), &found, &w);
  if (!found) return false;
  // Terminates the engine's name by force, so it holds at most 31 characters whatever was filled
  // in.
  w.faceName[31] = 0;
  // Zeroed first, so the bytes after a short name are defined when all 32 are copied to the
  // caller.
  char face[32] = {};
  if (!NarrowFaceName(w.faceName, face)) return false;
  const int32_t fields[5] = {w.height, w.width, w.escapement, w.orientation, w.weight};
  const uint8_t bytes[8] = {w.italic,       w.underline,     w.strikeOut, w.charSet,
                            w.outPrecision, w.clipPrecision, w.quality,   w.pitchAndFamily};
  b.out.Raw(fields, sizeof fields);
  b.out.Raw(bytes, sizeof bytes);
  b.out.Raw(face, sizeof face);
  return true;
}

// Handles three keys that hold one item per component: six fixed-point words for a matrix, one
// pointer-sized slot for a font or an encoding. Two components give 48 bytes of matrices.
bool KOMValue(Build& b, int32_t key) {
  const int32_t count = DictWord(b.font, Sel::GetNumKOMComponents);
  if (count <= 0) return false;
  for (int32_t i = 0; i < count; ++i) {
    if (!b.forValue) {
      // Adds placeholders of the exact width the value would have, without asking the engine for
      // any component.
      for (int k = 0; k < (key == kKOMMatrices ? 6 : 1); ++k)
        key == kKOMMatrices ? b.out.Word(0) : b.out.Pointer(nullptr);
      continue;
    }
    if (key == kKOMMatrices) {
      float m[6] = {};
      CallFontDict<TLFontDictGetNthKOMMatrixProc>(Sel::GetNthKOMMatrix, b.font.Get(),
                                                  static_cast<TLWord>(i), m);
      int32_t fixed[6];
      // One matrix that cannot be converted fails the whole value, so the caller is not given a
      // partial array.
      if (!FixedMatrixFromFloat(m, fixed)) return false;
      b.out.Raw(fixed, sizeof fixed);
      continue;
    }
    MIVContainerHandle raw = nullptr;
    CallFontDict<TLFontDictGetNthObjectProc>(
        key == kKOMComponentDicts ? Sel::GetNthKOMComponent : Sel::GetNthKOMEncoding,
        b.font.Get(), static_cast<TLWord>(i), &raw);
    // The reference ends with each round of the loop, so the stored handle or record is borrowed
    // and has to be kept alive by something other than this call.
    TLObjectRef held = TLObjectRef::Adopt(raw);  // not retained for the caller
    if (key == kKOMComponentDicts)
      b.out.Handle(held.Get());
    else
      b.out.Pointer(EncodingRecordFromHandle(held.Get()));
  }
  return true;
}

bool OneWord(Build& b, int32_t key, int32_t* value);

// The value of a structured key.
bool Structured(Build& b, int32_t key) {
  switch (key) {
    case kKOMCFMA: return Bytes(b, Sel::GetKOMCFMA);
    case kKOMRLBL: return Bytes(b, Sel::GetKOMRLBL);
    case kKOMComponentDicts: case kKOMEncodings: case kKOMMatrices: return KOMValue(b, key);
    case kCMapFromFONDName: {
      std::string name;
      if (!CMapFromFOND(b, &name)) return false;
      b.out.Text(name);
      return true;
    }
    // Joins the font name and the name of its CMap with a hyphen, so "Sans" and "H" give "Sans-H".
    // If either is missing there is no value.
    case kFONDPSName: {
      MIVString ps = b.font.GetFontName();
      std::string cmap;
      if (ps.Empty() || ps.Text()[0] == 0 || !CMapFromFOND(b, &cmap)) return false;
      b.out.Text(std::string(ps.Text()) + "-" + cmap);
      return true;
    }
    case kAvailableCMaps: return AvailableCMaps(b);
    case kAvailablebitmapsizes: {
      const int32_t count = DictWord(b.font, Sel::GetNumAvailableBitmapSizes);
      // The upper limit keeps the allocation below reasonable. A count of 0 is allowed and gives a
      // value made of the count word alone.
      if (count < 0 || count > (1 << 20)) return false;
      // One element more than counted, so the vector is not empty and data() gives a usable
      // pointer even for a count of 0.
      std::vector<int32_t> sizes(static_cast<size_t>(count) + 1);
      int32_t found = 0;
      CallFontDict<TLFontDictGetWordsProc>(Sel::GetAvailableBitmapSizes, b.font.Get(), &found,
                                           sizes.data());
      if (!found) return false;
      b.out.Word(count);
      b.out.Raw(sizes.data(), static_cast<size_t>(count) * 4);
      return true;
    }
    case kAvailablecmaps: {
      const int32_t count = DictWord(b.font, Sel::GetNumAvailablecmaps);
      if (count <= 0) return false;
      b.out.Word(count);
      for (int32_t i = 0; i < count; ++i) {
        uint16_t v[4] = {};
        CallFontDict<TLFontDictGetNthAvailablecmapProc>(Sel::GetNthAvailablecmap, b.font.Get(),
                                                        static_cast<TLWord>(i), &v[0], &v[1],
                                                        &v[2], &v[3]);
        // Each 16-bit number is widened to a full word, so an entry takes 16 bytes: 2 entries and
        // the count word make 36.
        for (uint16_t x : v) b.out.Word(x);
      }
      return true;
    }
    case kBoldTogglePSName: return Text(b, DictAtom(b.font, Sel::GetBoldTogglePSName));
    case kItalicTogglePSName: return Text(b, DictAtom(b.font, Sel::GetItalicTogglePSName));
    case kFontname: return Text(b, b.font.GetFontName());
    case kRegistry: return ROS(b, 0);
    case kOrdering: return ROS(b, 1);
    case kFamilyname: return NameValue(b, FontNameKey::kFamilyName);
    case kFamilynameNative: return NameValue(b, FontNameKey::kFamilyNameNative);
    case kFullname: return NameValue(b, FontNameKey::kFullName);
    case kFullnameNative: return NameValue(b, FontNameKey::kFullNameNative);
    case kStylename: return NameValue(b, FontNameKey::kStyleName);
    case kStylenameNative: return NameValue(b, FontNameKey::kStyleNameNative);
    case kFullpath: return FullPaths(b);
    case kCharstringnames: return GlyphNames(b);
    case kCodepages: return CodePages(b);
    case kDefaulttype1encoding: return Type1Encoding(b, Sel::GetNthDefaultT1EncGlyphName);
    case kPlatformtype1encoding: return Type1Encoding(b, Sel::GetNthPlatformT1EncGlyphName);
    case kDesignaxes: case kDesignaxeslimits: case kDefaultdesignvector:
      return DesignAxes(b, key);
    case kInstalledmminstancenames: return MMInstanceNames(b);
    case kInstalledmminstances: return MMInstances(b);
    // The last argument has to equal the number of floats of the named call type; it decides how
    // many words reach the caller.
    case kEmbox: return Fixeds<TLFontDictGetBoxProc>(b, Sel::GetIdeoEmBBox, 4);
    case kFontbbox: return Fixeds<TLFontDictGetBoxProc>(b, Sel::GetFontBBox, 4);
    case kIcfbox: return Fixeds<TLFontDictGetBoxProc>(b, Sel::GetICFBox, 4);
    case kHorizontalmetrics:
      return Fixeds<TLFontDictGetFloats3Proc>(b, Sel::GetHorizontalMetrics, 3);
    case kIdeoUnderline: return Fixeds<TLFontDictGetFloats3Proc>(b, Sel::GetIdeoUnderlineInfo, 3);
    case kUnderlineposition: return Fixeds<TLFontDictGetFloats2Proc>(b, Sel::GetUnderlineInfo, 2);
    case kFauxinfo: return FauxInfo(b);
    case kWinlogfont: return WinLogFont(b);
    default: return false;
  }
}

// Classic protection bits from the engine's permission bits.
int32_t ProtectionOf(int32_t p) {
  // Each classic bit is set when the matching engine bit is clear, and the two upper bits trade
  // places: engine 4 governs classic 8 and engine 8 governs classic 4. Permissions 5 give 0 | 2 |
  // 0 | 4 = 6; permissions 15 give 0.
  return ((p & 1) ? 0 : 1) | ((p & 2) ? 0 : 2) | ((p & 4) ? 0 : 8) | ((p & 8) ? 0 : 4);
}

// Reads the properties that fit in one word. The return value tells whether the font has the
// property, so a value of 0 with true is a real answer. Yes-or-no answers are reduced to exactly 1
// or 0.
bool OneWord(Build& b, int32_t key, int32_t* value) {
  const TLFontDictRef& f = b.font;
  switch (key) {
    case kNumKOMComponents: *value = DictWord(f, Sel::GetNumKOMComponents); return true;
    case kWasEmbedded: *value = DictWord(f, Sel::WasEmbedded) ? 1 : 0; return true;
    case kAngleclass: *value = DictShort(f, Sel::GetAngleClass); return true;
    case kCharsetvariant: *value = DictWord(f, Sel::GetCharSetVariant); return true;
    case kCjkhasprophorizmetrics:
      *value = DictWord(f, Sel::CJKHasPropHorizMetrics) ? 1 : 0;
      return true;
    case kFontiscff: *value = DictWord(f, Sel::IsCFF) ? 1 : 0; return true;
    case kFonttype: *value = DictWord(f, Sel::GetFontType); return true;
    case kHasWidthsOnly: *value = DictWord(f, Sel::HasWidthsOnly) ? 1 : 0; return true;
    case kHasoutlines: *value = DictWord(f, Sel::HasOutlines) ? 1 : 0; return true;
    case kHasproproman: *value = DictWord(f, Sel::HasPropRoman) ? 1 : 0; return true;
    case kHaspropvertmetrics: *value = DictWord(f, Sel::CJKHasPropVertMetrics) ? 1 : 0; return true;
    case kItalicangle: {
      float angle = 0;
      CallFontDict<TLFontDictGetFloatProc>(Sel::GetItalicAngle, f.Get(), &angle);
      *value = FixedTruncFromFloat(angle);
      return true;
    }
    case kNotdefglyphid: *value = DictWord(f, Sel::GetNotdefGlyphID); return true;
    case kNumdesignaxes: *value = DictWord(f, Sel::GetNumDesignAxes); return true;
    case kNumglyphs: *value = DictWord(f, Sel::GetNumGlyphs); return true;
    case kProtection: *value = ProtectionOf(DictWord(f, Sel::GetPermissions)); return true;
    case kStylebits: *value = DictWord(f, Sel::GetStyle); return true;
    case kSupplement: {
      // A separate Build collects the supplement, so the caller's own output stays untouched until
      // BuildValue appends the word.
      Build ros{f, true, {}};
      if (!ROS(ros, 2)) return false;
      std::memcpy(value, ros.out.Data(), 4);
      return true;
    }
    case kSyntheticstyle: *value = DictWord(f, Sel::GetSyntheticStyle); return true;
    case kTechnology: *value = f.GetFontTechnology(); return true;
    case kUnitsPerEm: {
      int32_t found = 0;
      uint16_t units = 0;
      CallFontDict<TLFontDictGetUnitsPerEmProc>(Sel::GetUnitsPerEm, f.Get(), &found, &units);
      *value = units;
      // A font without this number reports no value at all, instead of a 0 that a caller might
      // divide by.
      return found != 0;
    }
    case kUsesstandardencoding: *value = DictWord(f, Sel::UsesStandardEncoding) ? 1 : 0; return true;
    case kVersion:
      *value = DictWord(f, Sel::IsSING) ? DictShort(f, Sel::GetVersion) : 0;
      return true;
    case kWeightclass: *value = DictShort(f, Sel::GetWeightClass); return true;
    case kWidthclass: *value = DictShort(f, Sel::GetWidthClass); return true;
    case kWritingscript: *value = f.GetWritingScript(); return true;
    default: return false;
  }
}

// Must stay in step with the switch in OneWord: a key listed only here would get a size of 4 but
// no value. kFauxbasefont is the exception, as both callers deal with it before they ask.
bool IsOneWordKey(int32_t key) {
  switch (key) {
    case kNumKOMComponents: case kWasEmbedded: case kAngleclass: case kCharsetvariant:
    case kCjkhasprophorizmetrics: case kFauxbasefont: case kFontiscff: case kFonttype:
    case kHasWidthsOnly: case kHasoutlines: case kHasproproman: case kHaspropvertmetrics:
    case kItalicangle: case kNotdefglyphid: case kNumdesignaxes: case kNumglyphs:
    case kProtection: case kStylebits: case kSupplement: case kSyntheticstyle:
    case kTechnology: case kUnitsPerEm: case kUsesstandardencoding: case kVersion:
    case kWeightclass: case kWidthclass: case kWritingscript:
      return true;
    default:
      return false;
  }
}

// The value of any known key; false when the font has none.
bool BuildValue(Build& b, int32_t key) {
  // Handled before the one-word test because a handle can be wider than the 4 bytes that branch
  // writes.
  if (key == kFauxbasefont) {
    TLFontDictRef shadow = GetShadowFont(b.font);  // not retained for the caller
    if (!shadow) return false;
    b.out.Handle(shadow.Get());
    return true;
  }
  if (IsOneWordKey(key)) {
    int32_t value = 0;
    if (!OneWord(b, key, &value)) return false;
    b.out.Word(value);
    return true;
  }
  return Structured(b, key);
}

// Caller-defined keys: a value of 0 reads as no value, like a key the font lacks; a caller that
// must tell the two apart asks TLIsFontValueDefined.
bool OtherValue(const TLFontDictRef& font, const char* key, TLWord* value) {
  // The engine looks keys up by atom, so the text is turned into one first; key must not be null
  // here, which TLGetValue checks beforehand.
  MIVString atom(key);
  CallFontDict<TLFontDictGetValueProc>(Sel::GetValue, font.Get(), value, atom.Atom());
  return *value != 0;
}

}  // namespace
}  // namespace tl_classic

using namespace tl_classic;

// Known keys are built whole from the font's properties, other keys are read as one TLWord stored
// by TLSetFontValue. The result is 1 only when the complete value was copied.
int32_t TLGetValue(MIVContainerHandle font, const char* key, void* buffer, uint32_t size) noexcept {
  return GuardedCall<int32_t>(0, [&]() -> int32_t {
    TLFontDictRef held(font);
    const int32_t index = FontValueKeyIndex(key);
    if (index == kOtherKey) {
      // A null key is indexed like an unknown one, so it has to be turned away here, before it is
      // used as text.
      if (key == nullptr) return 0;
      TLWord value = 0;
      if (!OtherValue(held, key, &value) || buffer == nullptr || size < sizeof value) return 0;
      std::memcpy(buffer, &value, sizeof value);
      return 1;
    }
    Build b{held, true, {}};
    if (!BuildValue(b, index) || b.out.Size() == 0) return 0;
    // A buffer that is too small gets nothing, not a truncated value. A larger one is filled only
    // up to the size of the value.
    if (buffer == nullptr || b.out.Size() > size) return 0;
    std::memcpy(buffer, b.out.Data(), b.out.Size());
    return 1;
  });
}

uint32_t TLGetValueSize(MIVContainerHandle font, const char* key) noexcept {
  return GuardedCall<uint32_t>(0, [&]() -> uint32_t {
    TLFontDictRef held(font);
    const int32_t index = FontValueKeyIndex(key);
    // Answers without asking the font, so the size is the same whether or not the key is defined;
    // a null key ends here as well.
    if (index == kOtherKey) return sizeof(TLWord);
    if (index == kFauxbasefont) return sizeof(MIVContainerHandle);
    // For one-word keys the size says nothing about presence: it is 4 even for a font whose
    // supplement TLGetValue cannot supply.
    if (IsOneWordKey(index)) return 4;
    // With false the builders keep the layout but leave pointers null. The size can exceed what
    // TLGetValue later writes, as for a list of instance names that ends early.
    Build b{held, false, {}};
    return BuildValue(b, index) ? static_cast<uint32_t>(b.out.Size()) : 0;
  });
}
