// Images over the caller's memory (or the engine's own) and raster ports that paint into them:
// fills, strokes and shading fills with constant, shading and pattern paints, images, clips,
// constant alpha with the groups' alpha and the alpha channel of constant colours, and the
// separable blending modes. Transparency groups are composited inline (no offscreen group).
// Text is not drawn.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/broker/grv_port_procs.h"
#include "platform/broker/grv_stand_in.h"
#include "platform/broker/src/graphics_engine_internal.h"
#include "platform/broker/src/graphics_engine_rasterizer.h"

namespace miv_broker {
namespace {

// Pixels live in one of two places: memory of a shared buffer, on which the payload holds a
// reference, or the vector own. The pointer pixels leads into whichever applies, so own must not
// be resized once NewImage has set it. The destructor gives the buffer reference back.
struct ImagePayload : Payload {
  ContainerRef colorSpace;
  int32_t family = kGRVCsRGB;
  bool alpha = false;
  int32_t width = 0, height = 0, depth = 32;
  uint32_t rowBytes = 0;
  MIVSharedBufferHandle buffer = nullptr;  // one reference held, or null
  std::vector<uint8_t> own;
  uint8_t* pixels = nullptr;
  ~ImagePayload() override { ReleaseSharedBuffer(buffer); }
};

// Null means the handle is not an image; callers turn that into an error or an empty result.
ImagePayload* ImageOf(MIVContainerHandle c) { return PayloadOf<ImagePayload>(c); }

// Zero marks a family and depth pair that has no layout here. NewImage refuses such pairs, so
// PixelAccess can rely on a nonzero stride.
int32_t BytesPerPixel(int32_t family, int32_t depth) {
  if (family == kGRVCsGray && depth == 8) return 1;
  if (family == kGRVCsRGB && depth == 24) return 3;
  if ((family == kGRVCsRGB || family == kGRVCsCMYK) && depth == 32) return 4;
  return 0;
}

MIVErrorHandle NewImage(MIVContainerHandle* out, MIVContainerHandle colorSpace,
                        const int32_t* bounds, int32_t depth, MIVSharedBufferHandle pixels,
                        uint32_t rowBytes, uint32_t, uint32_t, uintptr_t, MIVContainerHandle,
                        uintptr_t) {
  // The out pointer is tested and cleared before anything else, so after any later failure the
  // caller finds null there, not a stale handle.
  if (out == nullptr) return MakeError("no place for the image", "GRV", 2);
  *out = nullptr;
  if (const Failure* f = ArmedFailure("GRVNewImageProcV6")) return FailureError(*f);
  if (bounds == nullptr) return MakeError("no image bounds", "GRV", 3);
  auto image = std::make_unique<ImagePayload>();
  image->family = FamilyOf(colorSpace);
  // The alpha byte of 32-bit RGB is there when the colour space has its alpha option.
  image->alpha = image->family == kGRVCsRGB && depth == 32 &&
                 AllComponentsOf(colorSpace) > ColorComponentsOf(colorSpace);
  // Bounds run top, left, bottom, right, so {0, 0, 20, 30} is 20 high and 30 wide. The subtraction
  // is done in 64 bits because two extreme 32-bit bounds would overflow.
  const int64_t h = static_cast<int64_t>(bounds[2]) - bounds[0];
  const int64_t w = static_cast<int64_t>(bounds[3]) - bounds[1];
  const int32_t bpp = BytesPerPixel(image->family, depth);
  if (bpp == 0) return MakeError("image layout not available in this engine", "GRV", 9);
  if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return MakeError("invalid image bounds", "GRV", 3);
  // Rows may be longer than the pixels need. The width of at most 16384 has been checked by now,
  // and the product is taken in 64 bits.
  if (rowBytes < static_cast<uint64_t>(w) * bpp)
    return MakeError("row bytes too small for the image width", "GRV", 3);
  image->width = static_cast<int32_t>(w);
  image->height = static_cast<int32_t>(h);
  image->depth = depth;
  image->rowBytes = rowBytes;
  image->colorSpace = ContainerRef(colorSpace);
  // With caller memory the image paints straight into the shared buffer. The reference is added
  // only after the memory resolves, and buffer is set only then, so an early return does not make
  // the destructor release a reference that was never taken.
  if (pixels != nullptr) {
    image->pixels = static_cast<uint8_t*>(SharedBufferMemory(pixels, nullptr));
    if (image->pixels == nullptr) return MakeError("invalid pixel buffer", "GRV", 3);
    AddRefSharedBuffer(pixels);
    image->buffer = pixels;
  } else {
    // The engine's own pixels are bounded, whatever row length the caller asks for.
    if (static_cast<uint64_t>(rowBytes) * static_cast<uint64_t>(h) > (256ull << 20))
      return MakeError("image too large for this engine", "GRV", 3);
    if (AllocationFails()) return CoreError(1);
    // Zero fill matters: in a layout with alpha it means fully transparent, which
    // RenderPatternTile relies on for the unpainted parts of a cell.
    image->own.assign(static_cast<size_t>(rowBytes) * image->height, 0);
    image->pixels = image->own.data();
  }
  return CreateBuiltInContainer(out, "GRVImage", std::move(image));
}

// Straight RGBA of a pixel and its write-back, by layout.
struct PixelAccess {
  ImagePayload* image;
  bool hasAlpha;
  // Rows start rowBytes apart, not width times pixel size, so padding is skipped. Coordinates are
  // not checked; callers keep them within the image.
  uint8_t* At(int32_t x, int32_t y) const {
    return image->pixels + static_cast<size_t>(y) * image->rowBytes +
           static_cast<size_t>(x) * BytesPerPixel(image->family, image->depth);
  }
  void Read(int32_t x, int32_t y, float* rgba) const {
    const uint8_t* p = At(x, y);
    auto u = [](uint8_t v) { return v / 255.0f; };
    switch (image->family) {
      case kGRVCsGray: rgba[0] = rgba[1] = rgba[2] = u(p[0]); rgba[3] = 1; break;
      // Each ink and black reduce the light in turn: C 0, M 255, Y 255, K 0 reads as pure red (1,
      // 0, 0). CMYK stores no alpha, so it reads as opaque.
      case kGRVCsCMYK: {
        const float k = 1 - u(p[3]);
        for (int i = 0; i < 3; ++i) rgba[i] = (1 - u(p[i])) * k;
        rgba[3] = 1;
        break;
      }
      default:
        if (image->depth == 24) {
          for (int i = 0; i < 3; ++i) rgba[i] = u(p[i]);
          rgba[3] = 1;
        } else {
          // In 32-bit RGB the alpha byte comes first and the colours follow at 1 to 3. Without an
          // alpha channel byte 0 is ignored and the pixel counts as opaque.
          for (int i = 0; i < 3; ++i) rgba[i] = u(p[1 + i]);
          rgba[3] = hasAlpha ? u(p[0]) : 1;
        }
    }
  }
  void Write(int32_t x, int32_t y, const float* rgba) const {
    uint8_t* p = At(x, y);
    auto b = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    switch (image->family) {
      case kGRVCsGray: p[0] = b(0.3f * rgba[0] + 0.59f * rgba[1] + 0.11f * rgba[2]); break;
      // Black takes all the darkness the brightest channel allows, and the inks supply the rest.
      // RGB (0.5, 0.25, 0) has m 0.5 and becomes C 0, M 0.5, Y 1, K 0.5, which Read turns back
      // into the same colour. Pure black has m 0, so the test avoids dividing by zero and only K
      // is set.
      case kGRVCsCMYK: {
        const float m = std::max({rgba[0], rgba[1], rgba[2]});
        for (int i = 0; i < 3; ++i) p[i] = b(m > 0 ? (m - rgba[i]) / m : 0);
        p[3] = b(1 - m);
        break;
      }
      default:
        if (image->depth == 24) {
          for (int i = 0; i < 3; ++i) p[i] = b(rgba[i]);
        } else {
          p[0] = hasAlpha ? b(rgba[3]) : 255;
          for (int i = 0; i < 3; ++i) p[1 + i] = b(rgba[i]);
        }
    }
  }
};

// cb is the backdrop and cs the source, both straight colour from 0 to 1. Modes without a case
// return the source, as normal blending does. The two overlay branches meet at cb 0.5, where both
// give cs.
float BlendChannel(int32_t mode, float cb, float cs) {
  switch (mode) {
    case kGRVBlendMultiply: return cb * cs;
    case kGRVBlendScreen: return cb + cs - cb * cs;
    case kGRVBlendOverlay: return cb <= 0.5f ? 2 * cb * cs : 1 - 2 * (1 - cb) * (1 - cs);
    case kGRVBlendDarken: return std::min(cb, cs);
    case kGRVBlendLighten: return std::max(cb, cs);
    case kGRVBlendDifference: return std::fabs(cb - cs);
    default: return cs;
  }
}

// Inverts the matrix that maps x to m[0]*x + m[2]*y + m[4] and y to m[1]*x + m[3]*y + m[5]. The
// offsets use the four inverse terms computed just above them, so the order counts. With {2, 0, 0,
// 2, 10, 0} the result is {0.5, 0, 0, 0.5, -5, 0}, and ToUser takes device x 10.5 to 0.25. A
// nearly zero determinant returns false and leaves inv unset.
bool Invert(const std::array<float, 6>& m, double* inv) {
  const double det = static_cast<double>(m[0]) * m[3] - static_cast<double>(m[1]) * m[2];
  if (std::fabs(det) < 1e-12) return false;
  inv[0] = m[3] / det;
  inv[1] = -m[1] / det;
  inv[2] = -m[2] / det;
  inv[3] = m[0] / det;
  inv[4] = -(inv[0] * m[4] + inv[2] * m[5]);
  inv[5] = -(inv[1] * m[4] + inv[3] * m[5]);
  return true;
}

void ToUser(const double* inv, float x, float y, float* u) {
  u[0] = static_cast<float>(inv[0] * x + inv[2] * y + inv[4]);
  u[1] = static_cast<float>(inv[1] * x + inv[3] * y + inv[5]);
}

// Declared ahead because the two depend on each other: PaintCoverage needs a tile, and the tile is
// painted through a RasterPortPayload, which must be complete by then.
MIVErrorHandle RenderPatternTile(const PaintPayload& pattern, float scale,
                                 std::vector<float>& tile, int32_t& tw, int32_t& th);

// The image reference keeps the target alive as long as the port. Path and graphics state come
// from the base class; this class only turns finished paths into pixels.
struct RasterPortPayload : PortPayload {
  ContainerRef image;
  MIVContainerHandle TargetImage() const override { return image.Get(); }

  // The path is rasterised as it stands, in image pixels, so the current matrix is not applied to
  // it again here. Operations without a case succeed and paint nothing.
  MIVErrorHandle Paint(MIVContainerHandle, const DrawOp& op) override {
    ImagePayload* img = ImageOf(image.Get());
    if (img == nullptr) return MakeError("the raster port's image is gone", "GRV", 4);
    switch (op.op) {
      case Op::kClip:
      case Op::kEOClip: {
        // A clip can only shrink: the new coverage is multiplied by the old one. The result goes
        // into a fresh object instead of changing the old one, so another state that shares the
        // old clip keeps it.
        auto clip = std::make_shared<Coverage>(
            FillCoverage(FlattenPath(path), img->width, img->height, op.op == Op::kEOClip));
        Intersect(*clip, Top().clip.get());
        Top().clip = clip;
        return nullptr;
      }
      case Op::kFill:
      case Op::kEOFill: {
        Coverage c = FillCoverage(FlattenPath(path), img->width, img->height, op.op == Op::kEOFill);
        return PaintCoverage(c, Top().colorServer.Get());
      }
      case Op::kStroke: {
        const auto& m = Top().ctm;
        // Line width and dashes are in user units while the path is in pixels, so they need one
        // scale factor. The root of the determinant is the geometric mean: scales of 2 and 8 give
        // 4, and a width of 3 becomes 12 pixels.
        const float scale = std::sqrt(std::fabs(m[0] * m[3] - m[1] * m[2]));
        StrokeStyle style;
        // Lines thinner than a pixel are widened to one, so hairlines and zero widths still show.
        style.halfWidth = std::max(Top().lineWidth * scale, 1.0f) / 2;
        style.cap = Top().cap;
        for (float d : Top().dash) style.dash.push_back(d * scale);
        style.dashPhase = Top().dashPhase * scale;
        Coverage c = StrokeCoverage(FlattenPath(path), style, img->width, img->height);
        return PaintCoverage(c, Top().colorServer.Get());
      }
      case Op::kShadingFill: {
        // A shading fill has no path: every pixel starts fully covered, and the clip applied in
        // PaintCoverage limits it. The paint comes from the operation, not from the colour server.
        Coverage c;
        c.width = img->width;
        c.height = img->height;
        c.a.assign(static_cast<size_t>(c.width) * c.height, 255);
        return PaintCoverage(c, op.object.Get());
      }
      case Op::kImage: return DrawImage(*img, op.object.Get());
      default: return nullptr;
    }
  }

  // Composites paint through cover (and the clip) into the image.
  MIVErrorHandle PaintCoverage(Coverage& cover, MIVContainerHandle paint) {
    // Paint has already refused a port whose image is gone, so a new caller must make the same
    // check first.
    ImagePayload* img = ImageOf(image.Get());
    Intersect(cover, Top().clip.get());
    const GState& g = Top();
    const float alpha = std::clamp(g.alpha * g.groupAlpha, 0.0f, 1.0f);
    const PaintPayload* p = PaintOf(paint);
    float constant[3] = {0, 0, 0};
    float constantAlpha = 1.0f;
    if (p == nullptr) {
      // No colour server: the engine's default, opaque black.
    } else if (p->type == kGRVConstantPaintServer) {
      // A colour that cannot be converted to RGB paints nothing and still reports success, rather
      // than falling back to black.
      if (!ToRGB(p->colorSpace.Get(), p->values.data(), constant)) return nullptr;  // Lab
      constantAlpha = ConstantAlphaOf(*p);
    }
    double inv[6];
    // Only shadings and patterns need to go back to user space, so a flattened matrix still lets
    // constant colours paint.
    const bool invertible = Invert(g.ctm, inv);
    std::vector<float> tile;
    int32_t tw = 0, th = 0;
    float tileScale = 1;
    if (p && p->type == kGRVPatternPaintServer) {
      // The cell is rendered once at about device resolution, before the pixel loop: a step of 10
      // at scale 2 gives a tile 20 pixels wide. The scale has a floor of 0.25.
      tileScale = std::max(0.25f, std::sqrt(std::fabs(g.ctm[0] * g.ctm[3] - g.ctm[1] * g.ctm[2])));
      if (MIVErrorHandle e = RenderPatternTile(*p, tileScale, tile, tw, th)) return e;
    }
    PixelAccess px{img, img->alpha};
    for (int32_t y = 0; y < img->height; ++y)
      for (int32_t x = 0; x < img->width; ++x) {
        const uint8_t c = cover.At(x, y);
        if (c == 0) continue;
        float src[4] = {constant[0], constant[1], constant[2], constantAlpha};
        if (p && p->type != kGRVConstantPaintServer) {
          if (!invertible) continue;
          float u[2];
          ToUser(inv, x + 0.5f, y + 0.5f, u);
          if (p->type == kGRVPatternPaintServer) {
            // fmod keeps the sign of its operand, so negative remainders are moved up by one step:
            // with step 10, -3 becomes 7, which at scale 2 is column 14. A tiny negative remainder
            // can round up to the full step, 10, and index 20; the clamp brings it back to 19.
            const float fx = std::fmod(u[0], p->step[0]), fy = std::fmod(u[1], p->step[1]);
            const auto tx = std::clamp(static_cast<int32_t>((fx < 0 ? fx + p->step[0] : fx) * tileScale), 0, tw - 1);
            const auto ty = std::clamp(static_cast<int32_t>((fy < 0 ? fy + p->step[1] : fy) * tileScale), 0, th - 1);
            const float* t = &tile[(static_cast<size_t>(ty) * tw + tx) * 4];
            std::copy(t, t + 4, src);
          } else if (!ShadingColorAt(*p, u[0], u[1], src)) {
            // Where the shading has no colour the pixel keeps what it had.
            continue;
          }
        }
        const float as = src[3] * alpha * (c / 255.0f);
        if (as <= 0) continue;
        float dst[4];
        px.Read(x, y, dst);
        const float ad = dst[3];
        // Alpha of source over backdrop: 0.5 over 0.5 gives 0.75.
        const float ao = as + ad * (1 - as);
        float outc[4];
        for (int i = 0; i < 3; ++i) {
          // The blend function counts only as far as there is a backdrop; over a transparent pixel
          // the source colour is used unchanged. Dividing by ao returns to straight colour, the
          // form Write stores. Black at 0.5 over opaque white, with normal blending, gives 0.5.
          const float mixed = (1 - ad) * src[i] + ad * BlendChannel(g.blend, dst[i], src[i]);
          outc[i] = ao > 0 ? (mixed * as + dst[i] * ad * (1 - as)) / ao : 0;
        }
        outc[3] = ao;
        px.Write(x, y, outc);
      }
    return nullptr;
  }

  // Works backwards from each destination pixel, so no holes appear under enlargement or rotation.
  // The image fills the unit square of user space, with its first row at y 0, and is sampled at
  // the nearest pixel.
  MIVErrorHandle DrawImage(ImagePayload& dst, MIVContainerHandle source) {
    ImagePayload* src = ImageOf(source);
    if (src == nullptr) return MakeError("invalid image", "GRV", 4);
    double inv[6];
    // A matrix that squeezes the image to nothing leaves no area to paint, so this counts as
    // success.
    if (!Invert(Top().ctm, inv)) return nullptr;
    const float alpha = std::clamp(Top().alpha * Top().groupAlpha, 0.0f, 1.0f);
    PixelAccess in{src, src->alpha};
    PixelAccess out{&dst, dst.alpha};
    const Coverage* clip = Top().clip.get();
    for (int32_t y = 0; y < dst.height; ++y)
      for (int32_t x = 0; x < dst.width; ++x) {
        float u[2];
        ToUser(inv, x + 0.5f, y + 0.5f, u);
        // The far edges are excluded, so a pixel centre on the border of two adjoining images is
        // painted by one of them.
        if (u[0] < 0 || u[0] >= 1 || u[1] < 0 || u[1] >= 1) continue;
        float s[4], d[4];
        // A coordinate of 0.75 across 8 columns reads column 6.
        in.Read(std::min(static_cast<int32_t>(u[0] * src->width), src->width - 1),
                std::min(static_cast<int32_t>(u[1] * src->height), src->height - 1), s);
        const float as = s[3] * alpha * (clip ? clip->At(x, y) / 255.0f : 1.0f);
        if (as <= 0) continue;
        out.Read(x, y, d);
        const float ao = as + d[3] * (1 - as);
        for (int i = 0; i < 3; ++i) d[i] = ao > 0 ? (s[i] * as + d[i] * d[3] * (1 - as)) / ao : 0;
        d[3] = ao;
        out.Write(x, y, d);
      }
    return nullptr;
  }
};

// The port is the return value and the error goes through a pointer that may be null. A null
// return means failure.
MIVContainerHandle NewImagePort(MIVContainerHandle image, MIVErrorHandle* error) {
  if (error) *error = nullptr;
  if (const Failure* f = ArmedFailure("GRVRasterPortNewImagePortV3Proc")) {
    if (error) *error = FailureError(*f);
    return nullptr;
  }
  if (ImageOf(image) == nullptr) {
    if (error) *error = MakeError("a raster port needs an image", "GRV", 4);
    return nullptr;
  }
  auto payload = std::make_unique<RasterPortPayload>();
  payload->image = ContainerRef(image);
  MIVContainerHandle out = nullptr;
  MIVErrorHandle e = NewPortContainer(&out, "GRVRasterPort", std::move(payload));
  // If the caller gave no place for the error, it is released here, since no one else would hold
  // it.
  if (error) *error = e;
  else if (e) ReleaseError(e);
  return out;
}

// The pattern's cell painted once into an RGBA tile of scale pixels per user unit.
MIVErrorHandle RenderPatternTile(const PaintPayload& pattern, float scale,
                                 std::vector<float>& tile, int32_t& tw, int32_t& th) {
  // Rounding up lets the tile hold a partial last pixel: step 10.2 at scale 2 gives 21. The lower
  // limit keeps the clamps in PaintCoverage valid, which need at least one column and row.
  tw = std::clamp(static_cast<int32_t>(std::ceil(pattern.step[0] * scale)), 1, 1024);
  th = std::clamp(static_cast<int32_t>(std::ceil(pattern.step[1] * scale)), 1, 1024);
  MIVContainerHandle rgb = nullptr;
  auto newBase = reinterpret_cast<GRVNewColorSpaceBaseProc>(
      Lookup("GRVNewColorSpaceInterface", "NewBaseColorSpace", "GRVNewColorSpaceBaseProcV5"));
  if (MIVErrorHandle e = newBase(&rgb, kGRVCsRGB, 0x3)) return e;
  // ContainerRef takes its own reference, so the one from creation can be dropped at once and each
  // later return cleans up by itself. The image and the port below follow the same pattern, and
  // the raw handles stay usable while the refs live.
  const ContainerRef space(rgb);
  ReleaseContainer(rgb);
  const int32_t bounds[4] = {0, 0, th, tw};
  MIVContainerHandle img = nullptr;
  if (MIVErrorHandle e = NewImage(&img, space.Get(), bounds, 32, nullptr,
                                  static_cast<uint32_t>(tw) * 4, 0, 0, 0, nullptr, 0))
    return e;
  const ContainerRef imageRef(img);
  ReleaseContainer(img);
  MIVErrorHandle error = nullptr;
  MIVContainerHandle port = NewImagePort(img, &error);
  if (port == nullptr) return error;
  const ContainerRef portRef(port);
  ReleaseContainer(port);
  // The scale must be in place before the cell is played, so that its user units land on tile
  // pixels.
  const float m[6] = {scale, 0, 0, scale, 0, 0};
  DrawOp concat;
  concat.op = Op::kConcat;
  std::copy(m, m + 6, concat.f);
  if (MIVErrorHandle e = CallPortMethod(port, concat)) return e;
  // A cell that itself uses a pattern paint comes back to this function through PaintCoverage.
  if (MIVErrorHandle e = Play(pattern.cell->ops, port, nullptr)) return e;
  ImagePayload* tileImage = ImageOf(img);
  // Alpha is read from byte 0, so parts the cell left unpainted become transparent texels and the
  // backdrop shows through. The tile is row by row with four floats per pixel, as PaintCoverage
  // indexes it.
  PixelAccess px{tileImage, true};
  tile.assign(static_cast<size_t>(tw) * th * 4, 0);
  for (int32_t y = 0; y < th; ++y)
    for (int32_t x = 0; x < tw; ++x) px.Read(x, y, &tile[(static_cast<size_t>(y) * tw + x) * 4]);
  return nullptr;
}

}  // namespace

void RegisterGraphicsEngineRaster() {
  // The port class is registered before other modules add methods to it, as
  // RegisterGraphicsEngineText does.
  RegisterPortClass("GRVRasterPort");
  // NewImage and NewImagePort pass these same version names to ArmedFailure, so both places must
  // change together.
  Register("GRVNewImageInterface", "NewImage", "GRVNewImageProcV6", P(&NewImage));
  Register("GRVNewRasterPortInterface", "NewImagePort", "GRVRasterPortNewImagePortV3Proc",
           P(&NewImagePort));
}

}  // namespace miv_broker

// Any of the out pointers may be null. For a handle that is not an image the sizes become 0 and
// the result is null. No reference is added, so the pixels are valid only while the image lives.
// ShowText uses this to reach the port's target.
void* GRVStandInImagePixels(MIVContainerHandle image, int32_t* width, int32_t* height,
                            int32_t* depth, uint32_t* rowBytes) {
  auto* img = miv_broker::ImageOf(image);
  if (width) *width = img ? img->width : 0;
  if (height) *height = img ? img->height : 0;
  if (depth) *depth = img ? img->depth : 0;
  if (rowBytes) *rowBytes = img ? img->rowBytes : 0;
  return img ? img->pixels : nullptr;
}
