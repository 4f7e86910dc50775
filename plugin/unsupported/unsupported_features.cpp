/*
 * Tests one render item at one frame for features the movie cannot express, writes a report row
 * for each finding and keeps the highest severity met. CheckUnsupportedFeatures first builds the
 * item's names, then runs the layer-level tests, the tests of the item's own mask, those of the
 * layer's masks taken together, and last the effect and text tests. A single result code runs
 * through all of them: once it holds an error, the later steps are skipped. Mask values are read
 * through ReadMaskValue, which gives back the host objects it takes.
 */
#include "plugin/unsupported/unsupported_features.h"

#include <string>

#include "platform/tessary/mod_q.h"
#include "plugin/export_report.h"
#include "plugin/export_settings.h"
#include "plugin/guarded_call.h"
#include "plugin/layer_effects.h"
#include "plugin/localized_strings.h"
#include "plugin/effects/effect_checks.h"
#include "plugin/text/text_checks.h"

namespace pelagon {
namespace {

// A cut to fit is expected here (the text is still whole characters), not a failure.
QXErr Bounded(QXErr e) { return e == QX_ERR_BUFFER ? kErrNone : e; }

// Keeps the higher level: 1 after 2 stays 2, 2 after 1 becomes 2, and 1 counts when nothing was
// found before.
void Raise(int32_t* found, int32_t level) {
  if (level == 2 || *found == 0) *found = level > *found ? level : *found;
}

// LStr(71) is the pattern that joins the item's name and the feature. A row cut at the buffer's
// end is still added.
QXErr Row(ExportReport* report, const char* name, const char* feature) {
  char row[1024];
  if (QXErr e = Bounded(Q_SubString(row, sizeof row, LStr(71), name, feature))) return e;
  return report->AddUnsupportedFeature(row);
}

// The host's mask streams: QXGP_MaskStream_OUTLINE, _OPACITY, _FEATHER and _EXPANSION.
using MaskStreamKind = int32_t;

// Reads one mask stream at a comp time. The first error wins, and *out is left untouched when the
// value cannot be read.
QXErr ReadMaskValue(const SuiteTable* suites, QXGP_MaskRefH mask, MaskStreamKind kind, const Z_Time& time,
                    QXGP_StreamVal* out) {
  QXGP_StreamRefH stream = nullptr;
  QXErr result = suites->stream->GetNewMaskStream(gPluginId, mask, kind, &stream);
  if (result) return result;
  QXGP_StreamValue value{};
  result = suites->stream->GetNewStreamValue(gPluginId, stream, QXGP_LTimeMode_CompTime, &time, 0, &value);
  if (!result) {
    *out = value.val;
    // The value is copied out before this call, as it belongs to the host's stream value.
    result = suites->stream->DisposeStreamValue(&value);
  }
  // Disposed also when reading the value failed, so the stream does not leak; its own code counts
  // if nothing failed earlier.
  const QXErr disposed = suites->stream->DisposeStream(stream);
  return result ? result : disposed;
}

}  // namespace

QXErr GetItemReportName(const SuiteTable* suites, const RenderItem& item, bool with_index, bool with_effect_index,
                        const char* separator, ItemReportName& full, ItemReportName* layer_level) {
  full[0] = 0;
  if (layer_level) (*layer_level)[0] = 0;
  auto* layer = static_cast<QXGP_LayerH>(item.layer);
  // An item without a layer succeeds with empty names.
  if (!layer) return kErrNone;
  char name[QXGP_MAX_LAYER_NAME_SIZE] = {}, source[QXGP_MAX_LAYER_NAME_SIZE] = {};
  if (QXErr e = suites->layer->GetLayerName(layer, name, source)) return e;
  if (!name[0]) Bounded(Q_CopyString(source, sizeof name, name));
  if (with_index) {
    int32_t index = 0;
    if (QXErr e = suites->layer->GetLayerIndex(layer, &index)) return e;
    // The host's index starts at 0 and the report's at 1, so index 2 is shown as 3.
    if (QXErr e = Bounded(Q_SubString(full, kItemReportNameSize, LStr(88), index + 1, name))) return e;
  } else {
    Bounded(Q_CopyString(name, kItemReportNameSize, full));
  }
  // Taken here, before the mask and effect parts are joined to full, so that it names the layer
  // alone.
  if (layer_level) Bounded(Q_CopyString(full, kItemReportNameSize, *layer_level));
  if (item.mask) {
    char mask_name[QXGP_MAX_MASK_NAME_SIZE] = {};
    if (QXErr e = suites->layer_mask->GetMaskName(item.mask, mask_name)) return e;
    Bounded(Q_ConcatString(separator, kItemReportNameSize, full));
    Bounded(Q_ConcatString(mask_name, kItemReportNameSize, full));
  }
  if (item.effect_holder) {
    QXGP_InstalledEffectKey key = nullptr;
    // The extra 64 bytes leave room for the separator and the number joined on below.
    char effect_name[QXGP_MAX_EFFECT_NAME_SIZE + 64] = {};
    if (QXErr e = suites->effect->GetInstalledKeyFromLayerEffect(HolderEffect(item.effect_holder), &key)) return e;
    if (QXErr e = suites->effect->GetEffectName(key, effect_name)) return e;
    if (with_effect_index) {
      char number[48];
      Bounded(Q_SubString(number, sizeof number, "^L1", item.path_text_item));
      Bounded(Q_ConcatString(separator, sizeof effect_name, effect_name));
      Bounded(Q_ConcatString(number, sizeof effect_name, effect_name));
    }
    Bounded(Q_ConcatString(separator, kItemReportNameSize, full));
    Bounded(Q_ConcatString(effect_name, kItemReportNameSize, full));
  }
  return kErrNone;
}

// Despite its name it answers through x and y, not through the return value, which is the host
// code. Both are 0 when the read fails.
QXErr HasMaskFeather(const SuiteTable* suites, QXGP_MaskRefH mask, const Z_Time& time, float* x, float* y) {
  QXGP_StreamVal v{};
  *x = *y = 0;
  if (QXErr e = ReadMaskValue(suites, mask, QXGP_MaskStream_FEATHER, time, &v)) return e;
  *x = static_cast<float>(v.two_d[0]);
  *y = static_cast<float>(v.two_d[1]);
  return kErrNone;
}

// Opacity is in percent: 100 is fully opaque, and is also what a failed read leaves.
QXErr GetMaskOpacity(const SuiteTable* suites, QXGP_MaskRefH mask, const Z_Time& time, float* opacity) {
  QXGP_StreamVal v{};
  *opacity = 100;
  if (QXErr e = ReadMaskValue(suites, mask, QXGP_MaskStream_OPACITY, time, &v)) return e;
  *opacity = static_cast<float>(v.one_d);
  return kErrNone;
}

QXErr HasMaskExpansion(const SuiteTable* suites, QXGP_MaskRefH mask, const Z_Time& time, float* expansion) {
  QXGP_StreamVal v{};
  *expansion = 0;
  if (QXErr e = ReadMaskValue(suites, mask, QXGP_MaskStream_EXPANSION, time, &v)) return e;
  *expansion = static_cast<float>(v.one_d);
  return kErrNone;
}

// Each flag is true when at least one mask of the layer has the property: with opacities 100 and
// 50, *partial_opacity is true. A layer without masks leaves all four false; after an error they
// hold what the earlier masks gave.
QXErr CollectMaskProperties(const SuiteTable* suites, const Z_Time& time, QXGP_LayerH layer, bool* feather,
                            bool* partial_opacity, bool* inverted, bool* expansion) {
  *feather = *partial_opacity = *inverted = *expansion = false;
  int32_t count = 0;
  if (QXErr e = suites->layer_mask->GetLayerNumMasks(layer, &count)) return e;
  for (int32_t i = 0; i < count; ++i) {
    QXGP_MaskRefH mask = nullptr;
    if (QXErr e = suites->layer_mask->GetLayerMaskByIndex(layer, i, &mask)) return e;
    uint8_t inv = 0;
    float opacity = 100, fx = 0, fy = 0, grow = 0;
    // Errors are gathered in e instead of returned at once, so that the mask taken above is
    // disposed on each path.
    QXErr e = suites->layer_mask->GetMaskInvert(mask, &inv);
    if (!e) e = GetMaskOpacity(suites, mask, time, &opacity);
    if (!e) e = HasMaskFeather(suites, mask, time, &fx, &fy);
    if (!e) e = HasMaskExpansion(suites, mask, time, &grow);
    const QXErr disposed = suites->layer_mask->DisposeMask(mask);
    if (e || disposed) return e ? e : disposed;
    *inverted |= inv != 0;
    *partial_opacity |= opacity != 100.0f;
    *feather |= fx != 0 || fy != 0;
    *expansion |= grow != 0;
  }
  return kErrNone;
}

QXErr CheckUnsupportedFeatures(const Z_Time& time, ExportReport* report, const SuiteTable* suites,
                               const RenderItem& item, const void* previous_effect_holder, uint32_t* reported,
                               int32_t* severity) {
  *severity = 0;
  int32_t found = 0;
  const bool ignore = (gExportSettings.flags & kOptionIgnoreUnsupported) != 0;
  auto* layer = static_cast<QXGP_LayerH>(item.layer);
  ItemReportName full, layer_name;
  // full names the item with its mask and effect and is used in rows about those; layer_name is
  // used in rows about the whole layer.
  QXErr result = GetItemReportName(suites, item, true, false, LStr(82), full, &layer_name);
  int32_t layer_flags = 0;
  if (!result) result = suites->layer->GetLayerFlags(layer, &layer_flags);

  // A layer-level check runs once per layer and frame: its bit set means it was reported.
  const auto layer_check = [&](uint32_t bit, auto&& test, int32_t level, const char* text) {
    if (result || (*reported & bit)) return;
    bool hit = false;
    result = test(&hit);
    // A test that finds nothing leaves the bit clear, so the layer's next item runs it again.
    if (result || !hit) return;
    *reported |= bit;
    Raise(&found, level);
    result = Row(report, layer_name, text);
  };
  // Motion blur needs both switches: the comp's enable flag and the layer's own flag.
  layer_check(kReportedMotionBlur, [&](bool* hit) {
    QXGP_CompH comp = nullptr;
    int32_t comp_flags = 0;
    QXErr e = suites->layer->GetLayerParentComp(layer, &comp);
    if (!e) e = suites->comp->GetCompFlags(comp, &comp_flags);
    *hit = (comp_flags & QXGP_CompFlag_ENABLE_MOTION_BLUR) && (layer_flags & QXGP_LayerFlag_MOTION_BLUR);
    return e;
  }, 2, LStr(86));
  layer_check(kReportedAdjustment, [&](bool* hit) {
    *hit = (layer_flags & QXGP_LayerFlag_ADJUSTMENT_LAYER) != 0;
    return kErrNone;
  }, 2, LStr(87));
  layer_check(kReportedTrackMatte, [&](bool* hit) {
    uint8_t has = 0;
    const QXErr e = suites->layer->HasTrackMatte(layer, &has);
    *hit = has != 0;
    return e;
  }, 2, LStr(72));
  // This is the one layer-level test of level 1. An item that itself comes from an effect is
  // passed over here; CheckItemEffect looks at it further down.
  layer_check(kReportedEffects, [&](bool* hit) {
    *hit = item.effect_holder == nullptr && (item.flags & 0x2) != 0;
    return kErrNone;
  }, 1, LStr(73));
  layer_check(kReportedLayerMode, [&](bool* hit) {
    int32_t mode = 0;
    const QXErr e = suites->layer->GetLayerTransferMode(layer, &mode);
    *hit = mode != QXGP_Xfer_COPY && mode != QXGP_Xfer_NORMAL;
    return e;
  }, 2, LStr(74));
  layer_check(kReported3D, [&](bool* hit) {
    uint8_t is_2d = 1;
    const QXErr e = suites->layer->IsLayer2D(layer, &is_2d);
    *hit = !is_2d;
    return e;
  }, 2, LStr(75));
  char shape_text[128] = {};
  if (!result) result = Bounded(Q_ZStringToMBString("$$$/QX/NOX/UnsupportedShapeLayer=Shape Layer", sizeof shape_text, shape_text));
  int32_t object_type = 0;
  // Read outside the shape test because the mask branch below needs the type too, even when the
  // shape bit is already set.
  if (!result) result = suites->layer->GetLayerObjectType(layer, &object_type);
  layer_check(kReportedShapeLayer, [&](bool* hit) {
    *hit = object_type == QXGP_ObjectType_SHAPE;
    return kErrNone;
  }, 2, shape_text);

  if (!result && item.mask) {
    // On a text layer a mask of whatever kind is a level 2 finding, so its mode, feather and
    // expansion are not looked at.
    if (object_type == QXGP_ObjectType_TEXT) {
      Raise(&found, 2);
      result = Row(report, full, LStr(135));
    } else {
      int32_t mode = 0;
      result = suites->layer_mask->GetMaskMode(item.mask, &mode);
      if (!result && mode != QXGP_MaskMode_ADD) {
        Raise(&found, 1);
        // Difference mode has a text of its own; the other modes that are not Add share one.
        result = Row(report, full, LStr(mode == QXGP_MaskMode_DIFFERENCE ? 125 : 76));
        uint8_t inverted = 0;
        if (!result) result = suites->layer_mask->GetMaskInvert(item.mask, &inverted);
        if (!result && inverted) result = Row(report, full, LStr(77));
      }
      // Each finding gets its own row while the severity stays 1: an Add mask with feather 5 by 0
      // and expansion 3 gives two rows.
      float fx = 0, fy = 0, grow = 0;
      if (!result) result = HasMaskFeather(suites, item.mask, time, &fx, &fy);
      if (!result && (fx != 0 || fy != 0)) {
        Raise(&found, 1);
        result = Row(report, full, LStr(131));
      }
      if (!result) result = HasMaskExpansion(suites, item.mask, time, &grow);
      if (!result && grow != 0) {
        Raise(&found, 1);
        result = Row(report, full, LStr(70));
      }
    }
  }

  // Here the findings of all the layer's masks are folded into one row with a list, unlike the row
  // per finding above.
  if (!result && (item.flags & 0x1)) {
    bool feather = false, opacity = false, inverted = false, expansion = false;
    result = CollectMaskProperties(suites, time, layer, &feather, &opacity, &inverted, &expansion);
    if (!result && (feather || opacity || inverted || expansion)) {
      Raise(&found, 1);
      std::string list;
      const auto add = [&](bool on, int32_t text) {
        if (!on) return;
        char entry[256];
        // The separator goes in as the entry's argument, empty for the first entry. Feather and
        // inverted together give LStr(131), then LStr(133) filled with LStr(130); inverted alone
        // gives LStr(133) filled with an empty text.
        Bounded(Q_SubString(entry, sizeof entry, LStr(text), list.empty() ? "" : LStr(130)));
        list += entry;
      };
      if (feather) list += LStr(131);
      add(opacity, 132);
      add(inverted, 133);
      add(expansion, 78);
      char feature[1024];
      result = Bounded(Q_SubString(feature, sizeof feature, LStr(79), list.c_str()));
      if (!result) result = Row(report, full, feature);
    }
  }
  if (!result && item.effect_holder) result = CheckItemEffect(suites, time, item, previous_effect_holder, full, report, &found);
  // CheckTextLayerOptions runs inside GuardedHost, so a host code it throws comes back as the
  // result instead of leaving this function.
  if (!result && item.kind == kItemTextCharacter)
    result = GuardedHost([&] { CheckTextLayerOptions(suites, time, item, layer_name, report, reported, &found); });
  // Also set after an error, to the level found up to then.
  if (!ignore) *severity = found;
  return result;
}

}  // namespace pelagon
