// Rendering an item (a layer's source or a whole composition frame) through the host and
// storing it as an SWF JPEG bitmap: render, write a temporary JPEG file through the host's JPEG
// module, read it back, split it. Bitmaps are cached per item and render options.
#pragma once

#include <vector>

#include "platform/tessary/mod_kel_output.h"
#include "platform/tessary/mod_orb_render.h"
#include "plugin/suite_table.h"

class SwfFrame;
class SwfJPEGBitmap;
class SwfMovieClip;

namespace pelagon {

struct BitmapCacheEntry {
  int32_t kind = 0;                    // 0 bitmap character, 1 converted artwork
  QXGP_ItemH item = nullptr;           // the sort key
  ORB_RenderOptionsH options = nullptr;  // the cache's own copy
  void* object = nullptr;              // the frame's bitmap (not owned)
};

// Sorted by item (pointer order); a new entry goes before older entries of its item.
class BitmapCache {
 public:
  BitmapCache() = default;
  BitmapCache(const BitmapCache&) = delete;
  BitmapCache& operator=(const BitmapCache&) = delete;
  ~BitmapCache();  // gives the options copies back to the host
  // The newest entry of item whose options the host finds sufficient for `options`, or null.
  const BitmapCacheEntry* FindCachedBitmap(QXGP_ItemH item, ORB_RenderOptionsH options) const;
  // Keeps a copy of options, at the lower bound of item. Host errors are returned.
  QXErr InsertCacheEntry(int32_t kind, QXGP_ItemH item, ORB_RenderOptionsH options, void* object);
  size_t size() const { return entries_.size(); }

 private:
  std::vector<BitmapCacheEntry> entries_;
};

// The cache's two uses: host renderings (kind 0) and converted Drafton artwork (kind 1). A
// lookup compares item and options only, not the kind; it gives the cached object or null.
SwfJPEGBitmap* FindCachedBitmapForRender(const BitmapCache& cache, QXGP_ItemH item, ORB_RenderOptionsH options);
QXErr AddBitmapCacheEntry(ORB_RenderOptionsH options, QXGP_ItemH item, SwfJPEGBitmap* bitmap, BitmapCache& cache);
SwfMovieClip* FindCachedClip(const BitmapCache& cache, QXGP_ItemH item, ORB_RenderOptionsH options);
QXErr AddClipCacheEntry(ORB_RenderOptionsH options, QXGP_ItemH item, SwfMovieClip* clip, BitmapCache& cache);

// Options for item at time and time step, quality byte 0 for host quality 0 or 1 and 1 above,
// colour over black (matte mode 1), full size, 8 bits. *options null on failure.
QXErr InitItemRenderOptions(QXGP_ItemH item, int32_t quality, const Z_Time& time, const Z_Time& step,
                            ORB_RenderOptionsH* options);

// The host's render of the item the options hold, checked out: *frame to check in again with
// ORB_CheckinFrame, *world its pixels (A, R, G, B bytes) while it is out. Both null on failure.
QXErr CheckoutItemFrame(ORB_RenderOptionsH options, ORB_FrameH* frame, PX_World** world);

// The JPEG output spec of the host's module (signature from the start-up), tagging its files
// with the colour engine's sRGB profile in colour settings over profile_source's profile pool.
// With `options` the spec writes at their quality; *fresh_options (may be null) tells that
// options were null and the caller may take the spec's own (KEL_GetOutputOptions). A colour
// engine that cannot be reached or has no sRGB profile gives the host's QX_ERR_COLOR_ENGINE.
QXErr BuildJpegOutputSpec(QXGP_ItemH profile_source, Q_Handle options, bool* fresh_options, KEL_OutputSpecH* spec);

// Creates, next to movie_file, a temporary file of a name no file has: "QX_swf<ticks>.jpg", or
// with "-N" before ".jpg" when that exists. The file is created exclusively, so it is never
// someone else's. *spec null on failure.
QXErr CreateTemporaryJpegFile(STOR_FileSpecH movie_file, STOR_FileSpecH* spec);

// layer: its source at the layer's source time; no layer: comp as a whole at time. *bitmap is
// the bitmap made in frame or found in the cache, or null. User-facing failures are reported
// through the utility suite. The temporary file is gone afterwards whatever happened.
QXErr RenderItemToBitmap(const SuiteTable* suites, QXGP_CompH comp, QXGP_LayerH layer, const Z_Time& time,
                         const Z_Time& step, SwfFrame* frame, STOR_FileSpecH movie_file, BitmapCache* cache,
                         SwfJPEGBitmap** bitmap);

}  // namespace pelagon
