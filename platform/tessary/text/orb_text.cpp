// The text objects of modules ORB and WRD over the host's text engine, and the text-document
// stream of a text layer.
#include <map>
#include <new>

#include "platform/tessary/host/host_state.h"
#include "platform/tessary/mod_orb_text.h"
#include "platform/tessary/suites/references.h"
#include "platform/tessary/text/layout_cache.h"
#include "platform/tessary/text/text_engine.h"
#include "platform/tessary/text/text_objects.h"

using tessary::host::FindLayer;

// A fresh character is blank, opaque and without a font. The matrices start zeroed, which would
// collapse a glyph to a point, so the body sets both to identity.
WRD_GridChar::WRD_GridChar()
    : code(0), blank(true), font(nullptr), glyph(0), glyph_transform{}, char_transform{}, opacity(1), fill{},
      stroke{}, stroke_width(0), stroke_over_fill(true), blur_x(0), blur_y(0) {
  G_IdentityMatrix3(&glyph_transform);
  G_IdentityMatrix3(&char_transform);
}
// Blank characters count only when the caller asks for them; NumRenderableChars does not.
bool WRD_GridChar::IsRenderable(bool include_blanks) const { return include_blanks || !blank; }
char32_t WRD_GridChar::GetCharCode() const { return code; }
MIVContainerHandle WRD_GridChar::GetFontDictionary() const { return font; }
uint32_t WRD_GridChar::GetOffsetGlyphID() const { return glyph; }
G_Matrix3 WRD_GridChar::GetGlyphTransform() const { return glyph_transform; }
G_Matrix3 WRD_GridChar::GetCharAndParentTransform() const { return char_transform; }
float WRD_GridChar::GetOpacity() const { return opacity; }
void WRD_GridChar::GetFillColor(float argb[4]) const {
  for (int i = 0; i < 4; ++i) argb[i] = fill[i];
}
void WRD_GridChar::GetStrokeColor(float argb[4]) const {
  for (int i = 0; i < 4; ++i) argb[i] = stroke[i];
}
double WRD_GridChar::GetStrokeWidth() const { return stroke_width; }
bool WRD_GridChar::GetStrokeOverFill() const { return stroke_over_fill; }
// Either pointer may be null when only one axis is wanted.
void WRD_GridChar::GetBlur(double* x, double* y) const {
  if (x) *x = blur_x;
  if (y) *y = blur_y;
}

WRD_TextGrid::WRD_TextGrid(std::vector<WRD_GridChar> chars)
    : chars_(std::make_shared<const std::vector<WRD_GridChar>>(std::move(chars))) {}
// Shares an existing layout instead of copying it. A null pointer is replaced by an empty vector,
// so chars_ can be dereferenced without a test in the other methods.
WRD_TextGrid::WRD_TextGrid(std::shared_ptr<const std::vector<WRD_GridChar>> chars)
    : chars_(chars ? std::move(chars) : std::make_shared<const std::vector<WRD_GridChar>>()) {}
int32_t WRD_TextGrid::NumChars() const { return static_cast<int32_t>(chars_->size()); }
// A bad index throws std::out_of_range; a negative one turns into a huge unsigned value and throws
// as well. The reference is valid while the grid, or another owner of the vector, exists.
const WRD_GridChar& WRD_TextGrid::GetChar(int32_t index) const { return chars_->at(static_cast<size_t>(index)); }
int32_t WRD_TextGrid::NumRenderableChars() const {
  int32_t n = 0;
  for (const WRD_GridChar& c : *chars_) n += c.IsRenderable(false) ? 1 : 0;
  return n;
}

ORB_TextShapesArray::ORB_TextShapesArray() = default;
// The array owns the outlines appended to it, so handles taken from it must not be used after it
// is cleared or destroyed.
ORB_TextShapesArray::~ORB_TextShapesArray() { Clear(); }
int32_t ORB_TextShapesArray::Size() const { return static_cast<int32_t>(outlines_.size()); }
QXGP_MaskOutlineValH ORB_TextShapesArray::operator[](int32_t index) const {
  return index >= 0 && index < Size() ? outlines_[static_cast<size_t>(index)] : nullptr;
}
void ORB_TextShapesArray::Append(QXGP_MaskOutlineValH outline) { outlines_.push_back(outline); }
void ORB_TextShapesArray::Clear() {
  // Each handle is looked up before deletion, so an outline already released through
  // DisposeStreamValue is skipped rather than deleted twice.
  for (QXGP_MaskOutlineValH h : outlines_)
    if (auto* o = tessary::suites::Refs().outlines.Find(h)) {
      tessary::suites::Refs().outlines.Remove(o);
      delete o;
    }
  outlines_.clear();
}

ORB_Stream::~ORB_Stream() = default;

ORB_TextDocumentStream::ORB_TextDocumentStream(const void* layer) : layer_(layer) {}
// The layer is held as an untyped pointer, so the cast relies on the constructor having been given
// a model::Layer. The answer depends only on whether the text has keys.
int32_t ORB_TextDocumentStream::GetStreamFlags() const {
  const auto* l = static_cast<const tessary::model::Layer*>(layer_);
  return l->text.keys.empty() ? 1 : 0;
}
const ORB_TextLinkedRecord* ORB_TextDocumentStream::GetLinkedRecord() const { return nullptr; }

ORB_TextLayer::ORB_TextLayer(QXGP_LayerH layer) : layer_(layer) {}

QXErr ORB_TextLayer::GetTextGrid(const Z_Time& layer_time, std::unique_ptr<WRD_TextGrid>* grid) const {
  const tessary::model::Layer* l = FindLayer(layer_);
  if (!l || !grid || layer_time.scale == 0) return QX_ERR_PARAMETER;
  // LaidOutAt may throw std::bad_alloc, as may the new grid; both become an error code here. The
  // grid shares the cached characters, so asking repeatedly at one time does not copy them.
  try {
    *grid = std::make_unique<WRD_TextGrid>(tessary::text::LaidOutAt(*l, layer_time).chars);
  } catch (const std::bad_alloc&) {
    return QX_ERR_OUT_OF_MEMORY;
  }
  return QX_ERR_NONE;
}

QXErr ORB_TextLayer::AcquireTextOutlines(const Z_Time& layer_time, int32_t first, int32_t last, bool,
                                         ORB_TextShapesArray* out) const {
  const tessary::model::Layer* l = FindLayer(layer_);
  // The range excludes last: first 2 and last 5 cover characters 2, 3 and 4. Equal bounds are
  // valid and add nothing.
  if (!l || !out || layer_time.scale == 0 || first < 0 || last < first) return QX_ERR_PARAMETER;
  try {
    // This copy holds a share of the characters, so the reference below stays valid even if the
    // cache replaces its entry.
    const tessary::text::LaidOutText text = tessary::text::LaidOutAt(*l, layer_time);
    const std::vector<WRD_GridChar>& chars = *text.chars;
    // Checked only now because the character count is known after layout; last may equal the
    // count.
    if (static_cast<size_t>(last) > chars.size()) return QX_ERR_PARAMETER;
    // Outlines are added after what out already holds. A character can give several paths or none,
    // so positions in out need not match character indices. If memory runs out, the outlines
    // already appended stay in out.
    for (int32_t i = first; i < last; ++i)
      for (tessary::model::MaskPath& path : tessary::text::GlyphOutlines(text.document, chars[static_cast<size_t>(i)]))
        out->Append(reinterpret_cast<QXGP_MaskOutlineValH>(
            tessary::suites::Refs().outlines.Add(new tessary::suites::OutlineValue{std::move(path)})));
  } catch (const std::bad_alloc&) {
    return QX_ERR_OUT_OF_MEMORY;
  }
  return QX_ERR_NONE;
}

QX_API ORB_TextLayer* ORB_GetTextLayer(QXGP_LayerH layer) {
  const tessary::model::Layer* l = FindLayer(layer);
  // A live layer of another type gets null, just like an unknown handle.
  if (!l || l->object_type != QXGP_ObjectType_TEXT) return nullptr;
  return tessary::text::TextObjects().LayerObject(l);
}

QX_API ORB_Stream* NVX_GetStreamObject(NVX_Stream stream) { return tessary::text::TextObjects().Stream(stream); }

QX_API QXErr NVX_FindKeyTime(NVX_Stream stream, const Z_Time* layer_time, int32_t, int32_t, uint8_t* found, int32_t,
                             Z_Time* key_time) {
  // The cast gives null for a stream object of another kind, so only text-document streams are
  // searched.
  auto* document = dynamic_cast<ORB_TextDocumentStream*>(tessary::text::TextObjects().Stream(stream));
  if (!document || !layer_time || !found || !key_time || layer_time->scale == 0) return QX_ERR_PARAMETER;
  const auto* l = static_cast<const tessary::model::Layer*>(document->Layer());
  *found = 0;
  // Stops at the first key at or after the given time: with keys at 1, 2 and 3 seconds, both 1.5
  // and 2 give 2. This is the nearest such key only while the keys are in ascending order. Past
  // the last key the call still succeeds, with found at 0 and key_time untouched.
  for (const auto& key : l->text.keys)
    if (tessary::model::CompareTimes(key.time, *layer_time) >= 0) {
      *found = 1;
      *key_time = key.time;
      break;
    }
  return QX_ERR_NONE;
}
