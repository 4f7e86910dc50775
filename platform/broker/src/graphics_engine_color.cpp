// The graphics engine's colour spaces, constant paint servers and dictionaries. Device families
// (gray, RGB, CMYK) convert by the formulas published in grv_procs.h, so results can be checked by
// hand; separation and DeviceN spaces mix their inks linearly over the paper colour of a device
// space, indexed spaces look their colour up, and both then convert as that space. Calibrated
// spaces take their family from a colour profile and convert as that family. Lab does not
// convert.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/broker/grv_procs.h"
#include "platform/broker/grv_stand_in.h"
#include "platform/broker/src/broker_internal.h"
#include "platform/broker/src/graphics_engine_internal.h"

namespace miv_broker {
namespace {

// What a colour space container holds; the family decides which other fields count. Base and
// calibrated spaces leave alternate and table empty, while separation, DeviceN and indexed spaces
// convert through both.
struct ColorSpacePayload : Payload {
  int32_t family = kGRVCsRGB;
  // Only the two creators that take a mask set this, so derived spaces keep 0 and have no alpha
  // channel.
  uint32_t mask = 0;
  // Conversion does not consult it, because the family is copied out of the profile when the space
  // is made.
  ContainerRef profile;  // calibrated spaces
  // Separation, DeviceN and indexed spaces: the space their colours end in, and how.
  ContainerRef alternate;
  // A separation space keeps the default of 1, so it mixes through the same loop as DeviceN.
  int32_t count = 1;          // tint components (DeviceN), entries (indexed)
  // Rows of n floats, n being the alternate's component count: component j of row i is at i * n +
  // j. Two inks over CMYK take 8 floats, with the second ink's tint at 4 to 7.
  std::vector<float> table;   // full tints per colorant, or the indexed colours
  // Names of the inks, "" where the caller gave none; mixing goes by position and does not read
  // them.
  std::vector<std::string> colorants;
};

struct ProfilePayload : Payload {
  int32_t family = kGRVCsRGB;
};

// A colour table waiting to be used by indexed spaces: entries rows of components floats each,
// kept as the caller gave them.
struct Palette {
  int32_t components = 0, entries = 0;
  std::vector<float> table;
};

// A palette's number is its position plus one, so removing or reordering entries would make
// numbers already handed out name other tables. The vector is never destroyed, which keeps it
// usable while other statics are torn down at exit.
std::vector<Palette>& Palettes() {
  static auto* palettes = new std::vector<Palette>();
  return *palettes;
}

struct DictionaryPayload : Payload {
  std::map<std::string, std::string> entries;
};

// Counts the values a caller passes for one colour, alpha excluded. An indexed space of 256
// entries still takes one value, the index; its count is the number of rows and must not be
// returned here.
int32_t ColorComponents(const ColorSpacePayload& cs) {
  switch (cs.family) {
    case kGRVCsGray: return 1;
    case kGRVCsRGB: return 3;
    case kGRVCsCMYK: return 4;
    case kGRVCsLab: return 3;
    case kGRVCsSeparation: return 1;
    case kGRVCsDeviceN: return cs.count;
    case kGRVCsIndexed: return 1;
    default: return 0;
  }
}

// Option 0x1 of a new colour space is its alpha channel.
int32_t AllComponents(const ColorSpacePayload& cs) {
  // Alpha comes after the colour values: RGB with bit 0x1 set has 4 components, and the alpha is
  // at index 3.
  return ColorComponents(cs) + ((cs.mask & 0x1u) != 0 ? 1 : 0);
}

// NaN is the one value unequal to itself. It is caught first because clamp's comparisons would all
// be false and let it through.
float Unit(float v) { return v != v ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

// Says which families may serve as an alternate. Keeping to these three means a derived space is
// resolved in one step, without chains or cycles, and needs at most four components.
bool IsDevice(int32_t family) {
  return family == kGRVCsGray || family == kGRVCsRGB || family == kGRVCsCMYK;
}

// The colour of no ink in a device space.
void Paper(int32_t family, float* out) {
  // Anything other than gray or RGB is given four values, so callers check IsDevice first and the
  // buffer must have room for four.
  const int32_t n = family == kGRVCsGray ? 1 : family == kGRVCsRGB ? 3 : 4;
  for (int32_t i = 0; i < n; ++i) out[i] = family == kGRVCsCMYK ? 0.0f : 1.0f;
}

// Clamps its input, so callers may pass raw values. On false, rgb has not been written.
bool DeviceToRGB(int32_t family, const float* in, float* rgb) {
  switch (family) {
    case kGRVCsGray: rgb[0] = rgb[1] = rgb[2] = Unit(in[0]); return true;
    case kGRVCsRGB:
      for (int i = 0; i < 3; ++i) rgb[i] = Unit(in[i]);
      return true;
    case kGRVCsCMYK: {
      // The naive complement, the formula the engine publishes: r = (1 - c)(1 - k) and so on.
      const float k = 1.0f - Unit(in[3]);
      // For c, m, y, k of 0.2, 0.5, 0, 0.5 the factor k is 0.5, and the result is 0.4, 0.25, 0.5.
      for (int i = 0; i < 3; ++i) rgb[i] = (1.0f - Unit(in[i])) * k;
      return true;
    }
    default: return false;
  }
}

const ColorSpacePayload* SpaceOf(MIVContainerHandle c) { return PayloadOf<ColorSpacePayload>(c); }

// Brings a colour of one space to RGB: device families directly, the others through their
// alternate. The input must hold ColorComponents values; a trailing alpha is not read. False means
// that there is no conversion.
bool SpaceToRGB(const ColorSpacePayload& cs, const float* in, float* rgb) {
  if (IsDevice(cs.family)) return DeviceToRGB(cs.family, in, rgb);
  const ColorSpacePayload* alt = SpaceOf(cs.alternate.Get());
  if (alt == nullptr || !IsDevice(alt->family)) return false;
  const int32_t n = ColorComponents(*alt);
  float mixed[4];
  switch (cs.family) {
    case kGRVCsSeparation:
    case kGRVCsDeviceN:
      // Starts from bare paper, and each ink then adds its own offset from paper, scaled by its
      // tint, so the order of the inks does not matter. Over RGB, a full tint of 1, 0, 0 at t =
      // 0.5 gives green 1 + 0.5 * (0 - 1) = 0.5, hence 1, 0.5, 0.5.
      Paper(alt->family, mixed);
      for (int32_t i = 0; i < cs.count; ++i) {
        const float t = Unit(in[i]);
        float paper[4];
        Paper(alt->family, paper);
        for (int32_t j = 0; j < n; ++j)
          mixed[j] += t * (cs.table[static_cast<size_t>(i * n + j)] - paper[j]);
      }
      // Several inks can overshoot: two that each take an RGB component to 0 give 1 - 1 - 1 = -1
      // at full tint, which becomes 0.
      for (int32_t j = 0; j < n; ++j) mixed[j] = Unit(mixed[j]);
      return DeviceToRGB(alt->family, mixed, rgb);
    case kGRVCsIndexed: {
      // Clamping comes before rounding so that the index always lies inside the table. With 4
      // entries, 9 gives entry 3, -2 gives entry 0 and 1.4 gives entry 1; NaN gives entry 0.
      const float v = in[0] != in[0] ? 0.0f : std::clamp(in[0], 0.0f, static_cast<float>(cs.count - 1));
      const auto index = static_cast<size_t>(std::lround(v));
      return DeviceToRGB(alt->family, &cs.table[index * static_cast<size_t>(n)], rgb);
    }
    default: return false;
  }
}

// The output is cleared before anything else can fail, so an error returned after the null check
// leaves a null handle behind. The other creators here keep the same order.
MIVErrorHandle NewBaseColorSpace(MIVContainerHandle* out, int32_t kind, uint32_t mask) {
  if (out == nullptr) return MakeError("no place for the colour space", "GRV", 2);
  *out = nullptr;
  if (const Failure* f = ArmedFailure("GRVNewColorSpaceBaseProcV5")) return FailureError(*f);
  // A numeric range test, so it depends on the order of the family constants.
  if (kind < kGRVCsGray || kind > kGRVCsLab) return MakeError("unknown colour space", "GRV", 3);
  auto cs = std::make_unique<ColorSpacePayload>();
  cs->family = kind;
  // The low five bits are kept, though only bit 0x1 is read in this file.
  cs->mask = mask & 0x1Fu;
  return CreateBuiltInContainer(out, "GRVColorSpace", std::move(cs));
}

// The new space carries the profile's own family, so GetFamily, the component counts and
// conversion treat it just like a base space of that family.
MIVErrorHandle NewCalColorSpace(MIVContainerHandle* out, MIVContainerHandle profile, uint32_t mask) {
  if (out == nullptr) return MakeError("no place for the colour space", "GRV", 2);
  *out = nullptr;
  if (const Failure* f = ArmedFailure("GRVNewColorSpaceCalProcV5")) return FailureError(*f);
  const auto* p = PayloadOf<ProfilePayload>(profile);
  if (p == nullptr) return MakeError("not a colour profile", "GRV", 3);
  auto cs = std::make_unique<ColorSpacePayload>();
  cs->family = p->family;
  cs->mask = mask & 0x1Fu;
  cs->profile = ContainerRef(profile);
  return CreateBuiltInContainer(out, "GRVColorSpace", std::move(cs));
}

// Declared early because the indexed creator below needs it; the definition further down belongs
// to the same unnamed namespace.
MIVErrorHandle NewDerivedSpace(MIVContainerHandle* out, int32_t family, int32_t count,
                               MIVContainerHandle alternate, const float* table, size_t rows,
                               std::vector<std::string> colorants);

// Builds an indexed space from a table registered under a palette number. The last two arguments
// are ignored.
MIVErrorHandle NewIndexedColorSpace(MIVContainerHandle* out, MIVContainerHandle base, uint32_t entries,
                                    uint32_t palette, int32_t, uint32_t) {
  if (out == nullptr) return MakeError("no place for the colour space", "GRV", 2);
  *out = nullptr;
  if (const Failure* f = ArmedFailure("GRVNewColorSpaceIndexedProcV5")) return FailureError(*f);
  const auto& palettes = Palettes();
  // Numbers start at 1, since 0 is what a failed registration returns.
  if (palette == 0 || palette > palettes.size()) return MakeError("no such colour table", "GRV", 3);
  const Palette& table = palettes[palette - 1];
  const auto* b = SpaceOf(base);
  // The widths must agree, because the rows are later read with the base's component count as the
  // stride: an RGB base needs a table of 3 components.
  if (b == nullptr || !IsDevice(b->family) || ColorComponents(*b) != table.components)
    return MakeError("the colour table does not fit the base colour space", "GRV", 3);
  // Fewer entries than the table holds are allowed. Taking 16 of 256 copies the first 16 rows, and
  // later indices are clamped to 15.
  if (entries < 1 || entries > static_cast<uint32_t>(table.entries))
    return MakeError("more entries than the colour table holds", "GRV", 3);
  // The rows are copied during the call, so the space does not depend on the palette vector, whose
  // elements may move when it grows.
  return NewDerivedSpace(out, kGRVCsIndexed, static_cast<int32_t>(entries), base, table.table.data(), entries,
                         {});
}

int32_t GetFamily(MIVContainerHandle c) {
  const auto* cs = PayloadOf<ColorSpacePayload>(c);
  return cs ? cs->family : -1;
}

int32_t NumComponents(MIVContainerHandle c) {
  const auto* cs = PayloadOf<ColorSpacePayload>(c);
  return cs ? AllComponents(*cs) : 0;
}

int32_t NumColorComponents(MIVContainerHandle c) {
  const auto* cs = PayloadOf<ColorSpacePayload>(c);
  return cs ? ColorComponents(*cs) : 0;
}

// Converts through RGB even when both spaces are the same, so CMYK 0.5, 0.5, 0.5, 0 comes back as
// 0, 0, 0, 0.5. Only colour components are written, never alpha, and out needs room for as many as
// the destination has.
MIVErrorHandle ConvertOneColor(MIVContainerHandle source, MIVContainerHandle destination,
                               const float* in, float* out, MIVContainerHandle, uintptr_t,
                               uintptr_t, uintptr_t) {
  if (const Failure* f = ArmedFailure("GRVColorSpaceConvertOneColorV3")) return FailureError(*f);
  const auto* from = SpaceOf(source);
  const auto* to = SpaceOf(destination);
  if (from == nullptr || to == nullptr || in == nullptr || out == nullptr)
    return MakeError("invalid colour conversion", "GRV", 4);
  // A local buffer, so a source that cannot convert leaves the caller's output untouched.
  float rgb[3];
  if (!SpaceToRGB(*from, in, rgb))
    return MakeError("colour conversion not available in this engine", "GRV", 9);
  switch (to->family) {
    // The weights add up to 1, so white stays 1; pure green gives 0.59.
    case kGRVCsGray: out[0] = 0.3f * rgb[0] + 0.59f * rgb[1] + 0.11f * rgb[2]; break;
    case kGRVCsRGB: std::copy(rgb, rgb + 3, out); break;
    case kGRVCsCMYK: {
      float maxRGB = std::max({rgb[0], rgb[1], rgb[2]});
      float k = 1.0f - maxRGB;
      // Takes out as much black as possible and rescales the rest. RGB 0.4, 0.25, 0.5 has k = 0.5
      // and gives c = (0.5 - 0.4) / 0.5 = 0.2, m = 0.5, y = 0. Pure black has a maximum of 0 and
      // would divide by zero, so its inks are set to 0.
      for (int i = 0; i < 3; ++i) out[i] = maxRGB > 0.0f ? (maxRGB - rgb[i]) / maxRGB : 0.0f;
      out[3] = k;
      break;
    }
    default: return MakeError("colour conversion not available in this engine", "GRV", 9);
  }
  return nullptr;
}

// Clears the output itself, because NewConstantPaint does not do so when it rejects its arguments.
MIVErrorHandle NewConstantServer(MIVContainerHandle* out, MIVContainerHandle colorSpace,
                                 const float* values) {
  if (out == nullptr) return MakeError("no place for the paint server", "GRV", 2);
  *out = nullptr;
  if (const Failure* f = ArmedFailure("GRVNewConstantServerProcV3")) return FailureError(*f);
  return NewConstantPaint(out, colorSpace, values);
}

int32_t GetType(MIVContainerHandle c) {
  const auto* paint = PayloadOf<PaintPayload>(c);
  return paint ? paint->type : -1;
}

// Hands out the handle the paint holds, without taking a further reference for the caller.
MIVContainerHandle GetColorSpace(MIVContainerHandle c) {
  const auto* paint = PayloadOf<PaintPayload>(c);
  return paint ? paint->colorSpace.Get() : nullptr;
}

// The pointer leads into the paint's own storage, so it must not be used after the paint is gone.
// Paints of other types give null.
const float* GetConstantValues(MIVContainerHandle c) {
  const auto* paint = PayloadOf<PaintPayload>(c);
  return paint && paint->type == kGRVConstantPaintServer ? paint->values.data() : nullptr;
}

MIVErrorHandle NewDictionary(MIVContainerHandle* out) {
  if (out == nullptr) return MakeError("no place for the dictionary", "GRV", 2);
  *out = nullptr;
  if (const Failure* f = ArmedFailure("GRVNewDictionaryProc")) return FailureError(*f);
  return CreateBuiltInContainer(out, "OVBDictionary", std::make_unique<DictionaryPayload>());
}

}  // namespace

int32_t FamilyOf(MIVContainerHandle c) { return GetFamily(c); }
int32_t ColorComponentsOf(MIVContainerHandle c) { return NumColorComponents(c); }
int32_t AllComponentsOf(MIVContainerHandle c) { return NumComponents(c); }

// Unlike ConvertOneColor it reports failure as a plain false, also for a null colour or a handle
// that is no colour space.
bool ToRGB(MIVContainerHandle colorSpace, const float* values, float* rgb) {
  const auto* cs = SpaceOf(colorSpace);
  return cs != nullptr && values != nullptr && SpaceToRGB(*cs, values, rgb);
}

PaintPayload* PaintOf(MIVContainerHandle c) { return PayloadOf<PaintPayload>(c); }

MIVErrorHandle NewDeviceColorSpace(MIVContainerHandle* out, int32_t family, uint32_t mask) {
  return NewBaseColorSpace(out, family, mask);
}

// Reads the value just after the colour components, at index 3 for RGB. Paints that are not
// constant, spaces without alpha and value lists too short to hold one count as opaque, 1.
float ConstantAlphaOf(const PaintPayload& paint) {
  const auto* cs = SpaceOf(paint.colorSpace.Get());
  if (paint.type != kGRVConstantPaintServer || cs == nullptr) return 1.0f;
  const auto at = static_cast<size_t>(ColorComponents(*cs));
  return AllComponents(*cs) > ColorComponents(*cs) && at < paint.values.size() ? Unit(paint.values[at]) : 1.0f;
}

MIVErrorHandle NewPaintContainer(MIVContainerHandle* out, std::unique_ptr<PaintPayload> paint) {
  return CreateBuiltInContainer(out, "GRVPaint", std::move(paint));
}

MIVErrorHandle NewConstantPaint(MIVContainerHandle* out, MIVContainerHandle colorSpace,
                                const float* values) {
  const auto* cs = SpaceOf(colorSpace);
  if (cs == nullptr || values == nullptr) return MakeError("invalid constant colour", "GRV", 4);
  auto paint = std::make_unique<PaintPayload>();
  // Reads alpha as well when the space has it, so the caller must supply AllComponents values.
  // They are copied, but not clamped until they are used.
  paint->values.assign(values, values + AllComponents(*cs));
  paint->colorSpace = ContainerRef(colorSpace);
  return NewPaintContainer(out, std::move(paint));
}

namespace {

// Common end of the separation, DeviceN and indexed creators. The table must hold rows times the
// alternate's component count, where rows is the number of inks or of entries; the length cannot
// be checked here.
MIVErrorHandle NewDerivedSpace(MIVContainerHandle* out, int32_t family, int32_t count,
                               MIVContainerHandle alternate, const float* table, size_t rows,
                               std::vector<std::string> colorants) {
  if (out == nullptr) return MakeError("no place for the colour space", "GRV", 2);
  *out = nullptr;
  const auto* alt = SpaceOf(alternate);
  if (alt == nullptr || !IsDevice(alt->family))
    return MakeError("the base colour space must be gray, RGB or CMYK", "GRV", 3);
  if (table == nullptr) return MakeError("no colour table", "GRV", 3);
  auto cs = std::make_unique<ColorSpacePayload>();
  cs->family = family;
  cs->count = count;
  cs->alternate = ContainerRef(alternate);
  cs->table.assign(table, table + rows * static_cast<size_t>(ColorComponents(*alt)));
  // Clamped once on creation, so the stored colours are known to lie in 0 to 1 when inks are
  // mixed.
  for (float& v : cs->table) v = Unit(v);
  cs->colorants = std::move(colorants);
  return CreateBuiltInContainer(out, "GRVColorSpace", std::move(cs));
}

}  // namespace

// The proc names of the creators and of ConvertOneColor are the same strings those functions pass
// to ArmedFailure, so a rename has to be made in both places.
void RegisterGraphicsEngineColor() {
  const char* newCs = "GRVNewColorSpaceInterface";
  Register(newCs, "NewBaseColorSpace", "GRVNewColorSpaceBaseProcV5", P(&NewBaseColorSpace));
  Register(newCs, "NewCalColorSpace", "GRVNewColorSpaceCalProcV5", P(&NewCalColorSpace));
  Register(newCs, "NewIndexedColorSpace", "GRVNewColorSpaceIndexedProcV5", P(&NewIndexedColorSpace));
  const char* cs = "GRVColorSpaceInterface";
  Register(cs, "GetFamily", "GRVColorSpaceGetFamilyProc", P(&GetFamily));
  Register(cs, "NumComponents", "GRVColorSpaceNumComponentsProc", P(&NumComponents));
  Register(cs, "NumColorComponents", "GRVColorSpaceNumColorComponentsProc",
           P(&NumColorComponents));
  Register(cs, "ConvertOneColor", "GRVColorSpaceConvertOneColorV3", P(&ConvertOneColor));
  Register("GRVNewPaintInterface", "NewConstantServer", "GRVNewConstantServerProcV3",
           P(&NewConstantServer));
  const char* paint = "GRVPaintInterface";
  Register(paint, "GetType", "GRVPaintGetTypeProc", P(&GetType));
  Register(paint, "GetColorSpace", "GRVPaintGetColorSpaceProcV2", P(&GetColorSpace));
  Register(paint, "GetConstantValues", "GRVPaintGetConstantValuesProc", P(&GetConstantValues));
  Register("GRVNewDictionaryInterface", "NewDictionary", "GRVNewDictionaryProc",
           P(&NewDictionary));
}

}  // namespace miv_broker

// A single ink is a table of one row: over CMYK, fullTint must point to 4 floats.
MIVErrorHandle GRVStandInNewSeparationColorSpace(MIVContainerHandle* out, const char* colorant,
                                                 MIVContainerHandle alternate,
                                                 const float* fullTint) {
  return miv_broker::NewDerivedSpace(out, kGRVCsSeparation, 1, alternate, fullTint, 1,
                                     {colorant ? colorant : ""});
}

MIVErrorHandle GRVStandInNewDeviceNColorSpace(MIVContainerHandle* out, int32_t count,
                                              const char* const* colorants,
                                              MIVContainerHandle alternate,
                                              const float* fullTints) {
  // Checked before the names are read and before count becomes a size_t, where a negative number
  // would turn huge. The output is cleared here because NewDerivedSpace is not reached.
  if (count < 1 || count > 8) {
    if (out) *out = nullptr;
    return miv_broker::MakeError("a DeviceN space has 1 to 8 colorants", "GRV", 3);
  }
  std::vector<std::string> names;
  // A null list and a null name in it both become "", so there is one name for each ink.
  for (int32_t i = 0; i < count; ++i)
    names.emplace_back(colorants && colorants[i] ? colorants[i] : "");
  return miv_broker::NewDerivedSpace(out, kGRVCsDeviceN, count, alternate, fullTints,
                                     static_cast<size_t>(count), std::move(names));
}

MIVErrorHandle GRVStandInNewIndexedColorSpace(MIVContainerHandle* out, MIVContainerHandle base,
                                              int32_t entries, const float* table) {
  if (entries < 1 || entries > 256) {
    if (out) *out = nullptr;
    return miv_broker::MakeError("an indexed space has 1 to 256 entries", "GRV", 3);
  }
  return miv_broker::NewDerivedSpace(out, kGRVCsIndexed, entries, base, table,
                                     static_cast<size_t>(entries), {});
}

// Lab is accepted as a profile family, but a calibrated space made from such a profile has no
// conversion.
MIVErrorHandle GRVStandInNewColorProfile(MIVContainerHandle* out, int32_t family) {
  if (out == nullptr) return miv_broker::MakeError("no place for the profile", "GRV", 2);
  *out = nullptr;
  if (family < kGRVCsGray || family > kGRVCsLab) return miv_broker::MakeError("unknown profile family", "GRV", 3);
  auto p = std::make_unique<miv_broker::ProfilePayload>();
  p->family = family;
  return miv_broker::CreateBuiltInContainer(out, "GRVColorProfile", std::move(p));
}

// Copies the table and returns its number for NewIndexedColorSpace, or 0 when the arguments are
// rejected.
uint32_t GRVStandInNewPalette(int32_t components, int32_t entries, const float* table) {
  if (table == nullptr || entries < 1 || entries > 256 || (components != 1 && components != 3 && components != 4))
    return 0;
  miv_broker::Palette palette;
  palette.components = components;
  palette.entries = entries;
  palette.table.assign(table, table + static_cast<size_t>(components) * static_cast<size_t>(entries));
  auto& palettes = miv_broker::Palettes();
  palettes.push_back(std::move(palette));
  // The size after the append is the new palette's position plus one: the first palette gets 1.
  return static_cast<uint32_t>(palettes.size());
}
