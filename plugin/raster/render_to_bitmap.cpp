/*
 * Turns a layer's source or a whole composition into an SWF JPEG bitmap by way of the host's
 * renderer and a temporary file. RenderItemToBitmap drives the rest: it builds render options,
 * asks the cache, and only on a miss creates the file, the output spec and the checked-out frame.
 * Alpha is taken from the rendered pixels, because the JPEG file cannot carry it. Handles are
 * parked in one RenderResources, so an early return releases what was made so far. The module's
 * output options are kept in gJpegOutputOptions and reused by later renderings.
 */
#include "plugin/raster/render_to_bitmap.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engines/clx/clx_client.h"
#include "platform/tessary/mod_kel_color.h"
#include "platform/tessary/mod_legc.h"
#include "platform/tessary/mod_q.h"
#include "platform/tessary/mod_stor.h"
#include "plugin/file_helpers.h"
#include "plugin/guarded_call.h"
#include "plugin/localized_strings.h"
#include "plugin/plugin_entry.h"
#include "plugin/raster/jpeg_bitmap.h"

namespace pelagon {
namespace {

constexpr uint32_t kCreator = QX_FOUR_CHAR('T', 'Q', 'Z', 'H');
constexpr uint32_t kJpegType = QX_FOUR_CHAR('J', 'P', 'E', 'G');
// The colour engine's own code for "the engine cannot be reached".
constexpr int32_t kColorEngineMissing = static_cast<int32_t>(QX_FOUR_CHAR('g', 'e', 'n', ' '));

// The cache's order: the entries' items, the second word of an entry, as unsigned addresses.
bool CompareSecondWord(const BitmapCacheEntry& e, QXGP_ItemH item) {
  // Compared as integers because the language leaves the order of unrelated pointers unspecified
  // under a plain less-than.
  return reinterpret_cast<uintptr_t>(e.item) < reinterpret_cast<uintptr_t>(item);
}

void Report(const SuiteTable* suites, const std::string& message) {
  if (suites && suites->utility) suites->utility->ReportError(gPluginId, message.c_str());
}

// Everything one rendering holds, given back in the right order whatever happened.
struct RenderResources {
  ORB_RenderOptionsH options = nullptr;
  ORB_FrameH frame = nullptr;
  KEL_OutputSpecH spec = nullptr;
  STOR_FileSpecH file = nullptr;
  bool open = false;
  // The order matters: the frame goes back while its options still exist, the file is closed
  // before it is deleted, and its spec is disposed of only after STOR_Delete has used it.
  ~RenderResources() {
    if (frame) ORB_CheckinFrame(0, frame);
    if (open) STOR_Close(file);
    KEL_DisposeOutputSpec(spec);
    // The file was made by us, exclusively: deleting it never touches a user's file.
    if (file) STOR_Delete(file);
    STOR_Dispose(file);
    ORB_DisposeRenderOptions(options);
  }
};

}  // namespace

// Only the options copies belong to the cache; the cached objects are left alone.
BitmapCache::~BitmapCache() {
  for (BitmapCacheEntry& e : entries_) ORB_DisposeRenderOptions(e.options);
}

// Starts at the item's first entry and walks its run of equal keys, so the newest sufficient one
// wins. The result points into the vector: a later InsertCacheEntry may move the entries and leave
// it dangling.
const BitmapCacheEntry* BitmapCache::FindCachedBitmap(QXGP_ItemH item, ORB_RenderOptionsH options) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), item, CompareSecondWord);
  for (; it != entries_.end() && it->item == item; ++it) {
    uint8_t sufficient = 0;
    // A host error counts as not sufficient, so the worst outcome is a needless new rendering.
    if (ORB_IsItemROSufficient(item, options, it->options, &sufficient) == 0 && sufficient) return &*it;
  }
  return nullptr;
}

QXErr BitmapCache::InsertCacheEntry(int32_t kind, QXGP_ItemH item, ORB_RenderOptionsH options, void* object) {
  BitmapCacheEntry entry{kind, item, nullptr, object};
  // The copy is made before the vector is touched, so a host error leaves the cache unchanged.
  if (QXErr e = ORB_CopyRenderOptions(options, &entry.options)) return e;
  // Inserting at the lower bound keeps the order the binary search needs and puts this entry ahead
  // of older ones for the same item.
  entries_.insert(std::lower_bound(entries_.begin(), entries_.end(), item, CompareSecondWord), entry);
  return kErrNone;
}

SwfJPEGBitmap* FindCachedBitmapForRender(const BitmapCache& cache, QXGP_ItemH item, ORB_RenderOptionsH options) {
  const BitmapCacheEntry* hit = cache.FindCachedBitmap(item, options);
  return hit ? static_cast<SwfJPEGBitmap*>(hit->object) : nullptr;
}

// The cache keeps the bare pointer, so the frame that holds the bitmap must outlive any use of a
// later hit.
QXErr AddBitmapCacheEntry(ORB_RenderOptionsH options, QXGP_ItemH item, SwfJPEGBitmap* bitmap, BitmapCache& cache) {
  return cache.InsertCacheEntry(0, item, options, bitmap);
}

SwfMovieClip* FindCachedClip(const BitmapCache& cache, QXGP_ItemH item, ORB_RenderOptionsH options) {
  const BitmapCacheEntry* hit = cache.FindCachedBitmap(item, options);
  return hit ? static_cast<SwfMovieClip*>(hit->object) : nullptr;
}

QXErr AddClipCacheEntry(ORB_RenderOptionsH options, QXGP_ItemH item, SwfMovieClip* clip, BitmapCache& cache) {
  return cache.InsertCacheEntry(1, item, options, clip);
}

// Works on a local handle and hands it over only when each setting has succeeded; the first error
// skips the remaining calls and disposes of the handle.
QXErr InitItemRenderOptions(QXGP_ItemH item, int32_t quality, const Z_Time& time, const Z_Time& step,
                            ORB_RenderOptionsH* options) {
  *options = nullptr;
  ORB_RenderOptionsH made = nullptr;
  QXErr e = ORB_NewItemRenderOptions(item, &made);
  if (!e) e = ORB_RenderOptionsSetTime(made, &time);
  if (!e) e = ORB_RenderOptionsSetTimeStep(made, &step);
  // A whole composition is rendered with quality 2, which gives 1 here; a layer with quality 1
  // gives 0.
  if (!e) e = ORB_RenderOptionsSetItemQuality(made, quality == 0 || quality == 1 ? 0 : 1);
  if (!e) e = ORB_RenderOptionsSetMatteMode(made, 1);
  if (!e) e = ORB_RenderOptionsSetDSF(made, 1, 1);
  if (!e) e = ORB_RenderOptionsSetBitDepth(made, 0);
  if (e) {
    ORB_DisposeRenderOptions(made);
    return e;
  }
  *options = made;
  return kErrNone;
}

QXErr CheckoutItemFrame(ORB_RenderOptionsH options, ORB_FrameH* frame, PX_World** world) {
  return ORB_CheckoutItemFrame(options, frame, world);
}

namespace {

// Profile and settings are declared outside the guarded call so that both can be given back after
// it, whichever step threw.
QXErr AssignSrgbProfile(QXGP_ItemH profile_source, KEL_OutputSpecH spec) {
  MID_CLX_ProfileH profile = nullptr;
  KEL_ColorSettingsH settings = nullptr;
  const QXErr e = GuardedHost([&] {
    CLXProfileHandle clx = nullptr;
    // Starting from the missing-engine code lets an unreachable engine take the same way out
    // through MID_CLX_ETX as a failed profile lookup.
    int32_t code = kColorEngineMissing;
    bool reachable = false;
    try {
      reachable = CLXEnsureInterface();
    } catch (const std::exception&) {
    }
    if (reachable) code = CLXProfileFromCode(&clx, CLX_CODE_SRGB);
    MID_CLX_ETX(code);
    // From here the host owns the colour engine's reference, also when it fails.
    if (QXErr r = MID_CLX_NewProfile(clx, &profile)) throw r;
    if (QXErr r = KEL_NewColorSettings(profile_source, &settings)) throw r;
    if (QXErr r = KEL_ColorSettingsSetProfile(settings, profile)) throw r;
    if (QXErr r = KEL_ColorSettingsSetLinearLight(settings, 0)) throw r;
    if (QXErr r = KEL_ColorSettingsSetInWorkingSpace(settings, 0)) throw r;
    if (QXErr r = KEL_SetOutputColorSettings(spec, settings)) throw r;
  });
  // The spec keeps its own share of the profile; ours go back on every path.
  KEL_DisposeColorSettings(settings);
  MID_CLX_DisposeProfile(profile);
  return e;
}

}  // namespace

// Gives the spec to the caller only when complete; a failure after KEL_NewOutputSpec disposes of
// it here. On failure *fresh_options is not written.
QXErr BuildJpegOutputSpec(QXGP_ItemH profile_source, Q_Handle options, bool* fresh_options, KEL_OutputSpecH* spec) {
  *spec = nullptr;
  KEL_OutputSpecDesc desc{};
  desc.file_type = kCreator;
  desc.creator = kCreator;
  desc.module = gJpegModuleSig;
  if (QXErr e = KEL_GetModuleInfo(gJpegModuleSig, &desc.module_info)) return e;
  desc.one0 = desc.one1 = 1;
  desc.flags = 0x001E0000;
  desc.depth = 24;
  desc.one2 = 1;
  desc.one_byte = 1;
  desc.one3 = 1;
  KEL_OutputSpecH made = nullptr;
  if (QXErr e = KEL_NewOutputSpec(&desc, &made)) return e;
  QXErr e = AssignSrgbProfile(profile_source, made);
  if (!e && options) e = KEL_SetOutputOptions(made, options);
  if (e) {
    KEL_DisposeOutputSpec(made);
    return e;
  }
  if (fresh_options) *fresh_options = options == nullptr;
  *spec = made;
  return kErrNone;
}

// With a tick count of 500 the names tried are QX_swf500.jpg, QX_swf500-1.jpg and so on up to
// QX_swf500-999.jpg; if all are refused, the last error is returned. On success the caller owns
// the spec and has to delete the file.
QXErr CreateTemporaryJpegFile(STOR_FileSpecH movie_file, STOR_FileSpecH* spec) {
  *spec = nullptr;
  const int32_t ticks = TickCount();
  QXErr last = QX_ERR_FILE;
  for (int32_t attempt = 0; attempt < 1000; ++attempt) {
    char name[64];
    if (attempt == 0) std::snprintf(name, sizeof name, "QX_swf%d.jpg", static_cast<int>(ticks));
    else std::snprintf(name, sizeof name, "QX_swf%d-%d.jpg", static_cast<int>(ticks), static_cast<int>(attempt));
    STOR_FileSpecH candidate = nullptr;
    if (QXErr e = MakeSiblingFileSpec(movie_file, name, &candidate)) return e;
    // Exclusive creation tests and claims the name in one step, so no other program can take it
    // between a check and the creation.
    last = STOR_Create(STOR_CREATE_EXCLUSIVE, kJpegType, kCreator, candidate);
    if (last == kErrNone) {
      *spec = candidate;
      return kErrNone;
    }
    STOR_Dispose(candidate);
    if (last != QX_ERR_FILE) break;  // not a name that exists: another name will not help
  }
  return last;
}

// The steps depend on each other: the item and its options form the cache key, and the file must
// exist before the spec is pointed at it.
QXErr RenderItemToBitmap(const SuiteTable* suites, QXGP_CompH comp, QXGP_LayerH layer, const Z_Time& time,
                         const Z_Time& step, SwfFrame* frame, STOR_FileSpecH movie_file, BitmapCache* cache,
                         SwfJPEGBitmap** bitmap) {
  *bitmap = nullptr;
  RenderResources r;
  QXGP_ItemH item = nullptr;
  // What to render: a layer's source at its source time, else the composition as a whole.
  if (layer) {
    int32_t quality = 0;
    Z_Time layer_time{0, 1}, source_time{0, 1}, source_step{0, 1};
    QXErr e = suites->layer->GetLayerQuality(layer, &quality);
    // The composition time is converted twice, first to layer time and then, with the step, to the
    // source's own time, because the options describe the source item and not the layer.
    if (!e) e = suites->layer->ConvertCompToLayerTime(layer, &time, &layer_time);
    if (!e) e = suites->layer->GetLayerSourceItem(layer, &item);
    // A layer may have no source item; there is then nothing to render.
    if (!e && !item) e = QX_ERR_PARAMETER;
    if (!e) e = ORB_LayerToSourceTimeSpan(layer, &layer_time, &step, &source_time, &source_step);
    if (!e) e = InitItemRenderOptions(item, quality, source_time, source_step, &r.options);
    if (e) return e;
  } else {
    if (QXErr e = suites->comp->GetItemFromComp(comp, &item)) return e;
    if (QXErr e = InitItemRenderOptions(item, 2, time, step, &r.options)) return e;
  }
  // Looked up before any file or frame is made, so a hit costs only the render options. A null
  // cache turns caching off.
  if (cache) {
    if (SwfJPEGBitmap* hit = FindCachedBitmapForRender(*cache, item, r.options)) {
      *bitmap = hit;
      return kErrNone;
    }
  }

  if (QXErr e = CreateTemporaryJpegFile(movie_file, &r.file)) return e;
  bool fresh = false;
  if (QXErr e = BuildJpegOutputSpec(item, gJpegOutputOptions, &fresh, &r.spec)) return e;
  if (fresh) {
    // The first rendering keeps the module's own options in the global, so later specs are built
    // with the same ones.
    if (QXErr e = KEL_GetOutputOptions(r.spec, &gJpegOutputOptions)) return e;
  }
  if (QXErr e = KEL_SetOutputFile(r.spec, r.file)) return e;
  PX_World* world = nullptr;
  if (QXErr e = CheckoutItemFrame(r.options, &r.frame, &world)) return e;
  // The pixels are valid only while the frame is checked out, so the alpha is copied before the
  // check-in below.
  const std::vector<uint8_t> alpha = ExtractAlphaPlane(*world);
  QXErr e = KEL_OutputFrame(r.spec, item, r.frame, 0, 0, 0);
  // Checked in even when the output failed; clearing r.frame afterwards stops the destructor from
  // doing it a second time. The output's error takes precedence over the check-in's.
  const QXErr checkin = ORB_CheckinFrame(0, r.frame);
  r.frame = nullptr;
  if (!e) e = checkin;
  if (e) return e;

  if (QXErr open = STOR_Open(STOR_PERM_READ, r.file)) return open;
  // Tells the destructor to close the file before deleting it.
  r.open = true;
  uint32_t size = 0;
  if (QXErr s = STOR_InqSize(r.file, &size)) return s;
  Q_Handle data = nullptr;
  // A null handle is accepted for an empty file; the split then reports that there is no data.
  if (Q_AllocateHandle(0x13A70002, LStr(6), size, &data) != 0 || (!data && size)) return kErrOutOfMemory;
  e = size ? STOR_NRead(r.file, size, Q_HandleData(data)) : kErrNone;
  std::string message;
  if (!e) {
    e = SplitJpegStream(static_cast<const uint8_t*>(Q_HandleData(data)), size, alpha, frame, bitmap, &message);
    if (e) Report(suites, message);
  }
  Q_FreeHandle(data);
  if (e) return e;
  if (cache) return AddBitmapCacheEntry(r.options, item, *bitmap, *cache);
  return kErrNone;
}

}  // namespace pelagon
