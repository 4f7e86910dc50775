/*
 * Writes rendered frames as JPEG files through output specs, each of which carries an options
 * block, a target path and optional colour settings. A spec is created for the JPEG module, given
 * a file, and can then output frames; without a path a frame is refused. Options and colour
 * settings are copied in, so the caller keeps ownership of what it passes. An observer can be set
 * to learn the colour settings in force for each frame before it is encoded.
 */
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "platform/tessary/host/color_settings.h"
#include "platform/tessary/host/host_state.h"
#include "platform/tessary/host/render_objects.h"
#include "platform/tessary/host/work_timers.h"
#include "platform/tessary/host/stor_internal.h"
#include "platform/tessary/host_control.h"
#include "platform/tessary/host_file_formats.h"
#include "platform/tessary/mod_kel_output.h"
#include "platform/tessary/render/jpeg_writer.h"

namespace {

constexpr uint32_t kJpegType = QX_FOUR_CHAR('J', 'P', 'E', 'G');
constexpr size_t kOptionsSize = 42;
constexpr uint8_t kDefaultOptions[kOptionsSize] = {0x4A, 0x50, 0x45, 0x47, 0x00, 0x2D, 0, 0, 0, 0x2A, 0, 0, 0, 0,
                                                   0, 0, 0, 0, 0, 0, 0, 0x14, 0x4A, 0x50, 0x45, 0x47, 0, 0,
                                                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0x05, 0, 0, 0, 0x01};

}  // namespace

// Owned through the live set returned by Specs(). The path stays empty until KEL_SetOutputFile
// succeeds, and color is freed together with the spec.
struct KEL_OutputSpecOpaque {
  uint8_t options[kOptionsSize];
  std::string path;
  KEL_ColorSettingsOpaque* color = nullptr;  // the spec's own copy, or none
};

namespace {

tessary::host::LiveSet<KEL_OutputSpecOpaque>& Specs() {
  static tessary::host::LiveSet<KEL_OutputSpecOpaque> set;
  return set;
}

// The module signature is the file type's: one module per type in this host.
bool IsJpegModule(KEL_ModuleSig module) {
  // Both conditions are needed: the signature must be the JPEG type, and that type must be
  // installed at the time of the call. Removing the module therefore blocks new specs, while
  // existing ones can still be used.
  return module == static_cast<KEL_ModuleSig>(kJpegType) && tessary::FileFormatModuleInstalled(kJpegType);
}

}  // namespace

namespace tessary {
namespace {
OutputFrameObserver& Observer() {
  static OutputFrameObserver observer;
  return observer;
}
}  // namespace
// Replaces the former observer; an empty function turns observing off, because KEL_OutputFrame
// tests it before the call.
void SetOutputFrameObserver(OutputFrameObserver observer) { Observer() = std::move(observer); }
}  // namespace tessary

namespace tessary::host {
int LiveOutputSpecs() { return Specs().size(); }
}  // namespace tessary::host

QX_API QXErr KEL_GetModuleInfo(KEL_ModuleSig module, int32_t* info) {
  if (!info) return QX_ERR_PARAMETER;
  if (!IsJpegModule(module)) return QX_ERR_NOT_FOUND;
  *info = static_cast<int32_t>(kJpegType);
  return QX_ERR_NONE;
}

QX_API QXErr KEL_NewOutputSpec(const KEL_OutputSpecDesc* desc, KEL_OutputSpecH* spec) {
  if (!desc || !spec) return QX_ERR_PARAMETER;
  *spec = nullptr;
  if (!IsJpegModule(desc->module)) return QX_ERR_NOT_FOUND;
  // Only 24 bits per pixel is accepted, and the check comes before the allocation so that a
  // refusal leaves nothing to free.
  if (desc->depth != 24) return QX_ERR_UNSUPPORTED;
  auto* s = new (std::nothrow) KEL_OutputSpecOpaque;
  if (!s) return QX_ERR_OUT_OF_MEMORY;
  std::memcpy(s->options, kDefaultOptions, kOptionsSize);
  *spec = Specs().Add(s);
  return QX_ERR_NONE;
}

QX_API QXErr KEL_DisposeOutputSpec(KEL_OutputSpecH spec) {
  if (!spec) return QX_ERR_NONE;
  KEL_OutputSpecOpaque* s = Specs().Find(spec);
  if (!s) return QX_ERR_PARAMETER;
  Specs().Remove(s);
  // A spec without colour settings passes null here, which DisposeColorSettings ignores.
  tessary::host::DisposeColorSettings(s->color);
  delete s;
  return QX_ERR_NONE;
}

// Hands out a new handle holding a copy of the options. Later edits to it reach the spec only
// through KEL_SetOutputOptions, and the caller frees it with KEL_DisposeOutputOptions.
QX_API QXErr KEL_GetOutputOptions(KEL_OutputSpecH spec, Q_Handle* options) {
  KEL_OutputSpecOpaque* s = Specs().Find(spec);
  if (!s || !options) return QX_ERR_PARAMETER;
  if (QXErr err = Q_AllocateHandle(QX_FOUR_CHAR('K', 'E', 'L', 'o'), "JPEG output options", kOptionsSize, options))
    return err;
  std::memcpy(Q_HandleData(*options), s->options, kOptionsSize);
  return QX_ERR_NONE;
}

QX_API QXErr KEL_SetOutputOptions(KEL_OutputSpecH spec, Q_Handle options) {
  KEL_OutputSpecOpaque* s = Specs().Find(spec);
  if (!s || !options) return QX_ERR_PARAMETER;
  // The block is copied as a whole, so its size must match exactly; a shorter handle would be read
  // past its end.
  if (Q_GetHandleSize(options) != kOptionsSize) return QX_ERR_STRUCT;
  std::memcpy(s->options, Q_HandleData(options), kOptionsSize);
  return QX_ERR_NONE;
}

QX_API QXErr KEL_DisposeOutputOptions(Q_Handle options) { return Q_FreeHandle(options); }

QX_API QXErr KEL_SetOutputFile(KEL_OutputSpecH spec, STOR_FileSpecH file) {
  KEL_OutputSpecOpaque* s = Specs().Find(spec);
  if (!s) return QX_ERR_PARAMETER;
  const std::string path = tessary::host::SpecPath(file);
  if (path.empty()) return QX_ERR_PARAMETER;
  s->path = path;
  return QX_ERR_NONE;
}

QX_API QXErr KEL_SetOutputColorSettings(KEL_OutputSpecH spec, KEL_ColorSettingsH settings) {
  KEL_OutputSpecOpaque* s = Specs().Find(spec);
  KEL_ColorSettingsOpaque* c = tessary::host::FindColorSettings(settings);
  if (!s || !c) return QX_ERR_PARAMETER;
  // The copy is made before the old settings are released, so when memory runs out the spec keeps
  // what it had. Changes the caller makes to its own settings afterwards do not affect the spec.
  KEL_ColorSettingsOpaque* copy = tessary::host::CopyColorSettings(*c);
  if (!copy) return QX_ERR_OUT_OF_MEMORY;
  tessary::host::DisposeColorSettings(s->color);
  s->color = copy;
  return QX_ERR_NONE;
}

QX_API QXErr KEL_OutputFrame(KEL_OutputSpecH spec, QXGP_ItemH item, ORB_FrameH frame, int32_t, int32_t, int32_t) {
  KEL_OutputSpecOpaque* s = Specs().Find(spec);
  ORB_FrameOpaque* f = tessary::host::FindFrame(frame);
  // The frame must have been rendered for the very item being output; a frame of another item is
  // refused.
  if (!s || !f || tessary::host::FindItem(item) != f->options.item) return QX_ERR_PARAMETER;
  if (s->path.empty()) return QX_ERR_PARAMETER;
  const tessary::host::HostWorkTimer timer(tessary::host::HostWorkKind::kJpeg);
  // The frame's bytes (A, R, G, B) as the writer's premultiplied words; matte mode 1 already
  // holds colour over black, matte mode 0 straight colour, which the module writes as it stands.
  tessary::render::Image image;
  image.width = f->world.width;
  image.height = f->world.height;
  // The pixels are copied as one run with no row padding, so the frame's rows must also be packed
  // at four bytes per pixel.
  image.stride = image.width * 4;
  image.pixels.resize(f->pixels.size());
  // Bytes FF 10 20 30 become the word 0xFF102030, stored in the machine's own byte order. The
  // bound i + 3 leaves out an incomplete last pixel.
  for (size_t i = 0; i + 3 < f->pixels.size(); i += 4) {
    const uint32_t word = uint32_t{f->pixels[i]} << 24 | uint32_t{f->pixels[i + 1]} << 16 |
                          uint32_t{f->pixels[i + 2]} << 8 | f->pixels[i + 3];
    std::memcpy(image.pixels.data() + i, &word, 4);
  }
  // The observer runs before the file is written, so it also hears of frames whose writing then
  // fails. The profile handle is passed without an added reference; an observer that keeps it must
  // take its own.
  if (const tessary::OutputFrameObserver& observe = tessary::Observer()) {
    tessary::OutputFrameColor color;
    if (s->color) {
      color.has_settings = true;
      color.profile = s->color->profile ? s->color->profile->clx : nullptr;
      color.linear_light = s->color->linear_light;
      color.in_working_space = s->color->in_working_space;
    }
    observe(color);
  }
  // The quality is a 16-bit number with the high byte first: bytes 1 and 2 would give 1 * 256 + 2
  // = 258.
  const int32_t quality = (s->options[36] << 8) | s->options[37];
  std::string error;
  if (!tessary::render::WriteJpeg(image, quality, s->path, &error)) {
    tessary::host::ShowMessage("JPEG module: " + error);
    return QX_ERR_FILE;
  }
  return QX_ERR_NONE;
}
