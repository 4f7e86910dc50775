// The Stream, Keyframe, Layer Mask and Mask Outline suites.
#include "platform/tessary/suites/references.h"
#include "platform/tessary/suites/suite_tables.h"

namespace tessary::suites {

// The registries are shared with the text objects: outlines made by ORB_TextLayer are added to the
// same set as those from GetNewStreamValue, so the outline functions below accept both.
References& Refs() {
  static References refs;
  return refs;
}

namespace {

using host::FindLayer;

// ---- masks ----
QXErr GetLayerNumMasks(QXGP_LayerH layer, int32_t* num) {
  const model::Layer* l = FindLayer(layer);
  if (!l || !num) return QX_ERR_PARAMETER;
  *num = static_cast<int32_t>(l->masks.size());
  return QX_ERR_NONE;
}

// Every call makes a new MaskRef, even for the same index, and each needs its own DisposeMask. The
// reference points into the layer's mask vector, so it is valid only while the layer lives and
// that vector is not reallocated.
QXErr GetLayerMaskByIndex(QXGP_LayerH layer, int32_t index, QXGP_MaskRefH* mask) {
  const model::Layer* l = FindLayer(layer);
  // Valid indices run from 0 to one less than GetLayerNumMasks reports: with two masks, index 2 is
  // refused.
  if (!l || !mask || index < 0 || static_cast<size_t>(index) >= l->masks.size()) return QX_ERR_PARAMETER;
  *mask = reinterpret_cast<QXGP_MaskRefH>(Refs().masks.Add(new MaskRef{l, &l->masks[static_cast<size_t>(index)]}));
  return QX_ERR_NONE;
}

QXErr DisposeMask(QXGP_MaskRefH mask) {
  MaskRef* m = Refs().masks.Find(mask);
  if (!m) return QX_ERR_PARAMETER;
  // Unregistering first means the handle is no longer found by the other mask calls once its
  // object is gone.
  Refs().masks.Remove(m);
  delete m;
  return QX_ERR_NONE;
}

QXErr GetMaskInvert(QXGP_MaskRefH mask, uint8_t* inverted) {
  const MaskRef* m = Refs().masks.Find(mask);
  if (!m || !inverted) return QX_ERR_PARAMETER;
  *inverted = m->mask->inverted ? 1 : 0;
  return QX_ERR_NONE;
}

QXErr GetMaskMode(QXGP_MaskRefH mask, int32_t* mode) {
  const MaskRef* m = Refs().masks.Find(mask);
  if (!m || !mode) return QX_ERR_PARAMETER;
  *mode = m->mask->mode;
  return QX_ERR_NONE;
}

QXErr GetMaskName(QXGP_MaskRefH mask, char name[QXGP_MAX_MASK_NAME_SIZE]) {
  const MaskRef* m = Refs().masks.Find(mask);
  if (!m || !name) return QX_ERR_PARAMETER;
  host::CopyName(m->mask->name, name, QXGP_MAX_MASK_NAME_SIZE);
  return QX_ERR_NONE;
}

// ---- streams ----
QXErr GetNewLayerStream(QXGP_PluginID, QXGP_LayerH layer, int32_t which, QXGP_StreamRefH* stream) {
  const model::Layer* l = FindLayer(layer);
  // The range test relies on the stream constants being consecutive, with ANCHORPOINT lowest and
  // MARKER highest. It lets in streams that have no value, because GetStreamNumKFs can still count
  // their keys.
  if (!l || !stream || which < QXGP_LayerStream_ANCHORPOINT || which > QXGP_LayerStream_MARKER) return QX_ERR_PARAMETER;
  *stream = reinterpret_cast<QXGP_StreamRefH>(Refs().streams.Add(new StreamRef{l, nullptr, which}));
  return QX_ERR_NONE;
}

// The layer and mask pointers are copied out of the MaskRef, so the mask reference may be disposed
// while the stream is still in use.
QXErr GetNewMaskStream(QXGP_PluginID, QXGP_MaskRefH mask, int32_t which, QXGP_StreamRefH* stream) {
  const MaskRef* m = Refs().masks.Find(mask);
  if (!m || !stream || which < QXGP_MaskStream_OUTLINE || which > QXGP_MaskStream_EXPANSION) return QX_ERR_PARAMETER;
  *stream = reinterpret_cast<QXGP_StreamRefH>(Refs().streams.Add(new StreamRef{m->layer, m->mask, which}));
  return QX_ERR_NONE;
}

QXErr DisposeStream(QXGP_StreamRefH stream) {
  StreamRef* s = Refs().streams.Find(stream);
  if (!s) return QX_ERR_PARAMETER;
  Refs().streams.Remove(s);
  delete s;
  return QX_ERR_NONE;
}

QXErr GetNewStreamValue(QXGP_PluginID, QXGP_StreamRefH stream, int32_t time_mode, const Z_Time* time, uint8_t,
                        QXGP_StreamValue* value) {
  const StreamRef* s = Refs().streams.Find(stream);
  // A time is a fraction, so a scale of 0 is refused before it reaches a conversion or key lookup.
  if (!s || !time || !value || time->scale == 0) return QX_ERR_PARAMETER;
  Z_Time t = *time;
  // The properties are sampled in layer time. Composition time is converted first and a conversion
  // error is passed on; layer time is used as copied into t, and other modes are refused.
  if (time_mode == QXGP_LTimeMode_CompTime) {
    if (QXErr err = host::CompToLayerTime(*s->layer, *time, &t)) return err;
  } else if (time_mode != QXGP_LTimeMode_LayerTime) {
    return QX_ERR_PARAMETER;
  }
  // The result is built in a local and copied out at the end, so an error return leaves the
  // caller's value unchanged.
  QXGP_StreamValue out{};
  out.stream = stream;
  // The mask pointer decides which family of constants the number in which belongs to; the number
  // alone does not say.
  if (s->mask) {
    switch (s->which) {
      case QXGP_MaskStream_OUTLINE:
        // The outline is a separate object holding the path at time t. It stays registered until
        // DisposeStreamValue releases it.
        out.val.mask = reinterpret_cast<QXGP_MaskOutlineValH>(Refs().outlines.Add(new OutlineValue{s->mask->path.At(t)}));
        break;
      case QXGP_MaskStream_OPACITY: out.val.one_d = s->mask->opacity.At(t); break;
      case QXGP_MaskStream_FEATHER: {
        const model::Vec2 f = s->mask->feather.At(t);
        out.val.two_d[0] = f[0];
        out.val.two_d[1] = f[1];
        break;
      }
      // Expansion has no case of its own and is answered here.
      default: out.val.one_d = s->mask->expansion.At(t); break;
    }
  } else {
    const model::Layer& l = *s->layer;
    auto two = [&out](const model::Vec2& v) {
      out.val.two_d[0] = v[0];
      out.val.two_d[1] = v[1];
    };
    switch (s->which) {
      case QXGP_LayerStream_ANCHORPOINT: two(l.anchor.At(t)); break;
      case QXGP_LayerStream_POSITION: two(l.position.At(t)); break;
      case QXGP_LayerStream_SCALE: two(l.scale.At(t)); break;
      case QXGP_LayerStream_ROTATION: out.val.one_d = l.rotation.At(t); break;
      case QXGP_LayerStream_OPACITY: out.val.one_d = l.opacity.At(t); break;
      default: return QX_ERR_UNSUPPORTED;  // audio levels and markers have no value of this kind
    }
  }
  *value = out;
  return QX_ERR_NONE;
}

QXErr DisposeStreamValue(QXGP_StreamValue* value) {
  if (!value) return QX_ERR_PARAMETER;
  // While the stream lives it must be an outline stream for the value to be released; once it is
  // disposed, s is null and the outline's registration decides alone. Values without a registered
  // outline need no release and succeed.
  const StreamRef* s = Refs().streams.Find(value->stream);
  // A value may outlive its stream; an outline is recognised by its own registration.
  if (OutlineValue* o = Refs().outlines.Find(value->val.mask); o && (!s || s->which == QXGP_MaskStream_OUTLINE)) {
    Refs().outlines.Remove(o);
    delete o;
    // Cleared so the caller's value does not keep the address of the deleted outline.
    value->val.mask = nullptr;
  }
  return QX_ERR_NONE;
}

QXErr GetStreamNumKFs(QXGP_StreamRefH stream, int32_t* num) {
  const StreamRef* s = Refs().streams.Find(stream);
  if (!s || !num) return QX_ERR_PARAMETER;
  // Only stored keys are counted, so a property without keys reports 0.
  size_t n = 0;
  if (s->mask) {
    switch (s->which) {
      case QXGP_MaskStream_OUTLINE: n = s->mask->path.keys.size(); break;
      case QXGP_MaskStream_OPACITY: n = s->mask->opacity.keys.size(); break;
      case QXGP_MaskStream_FEATHER: n = s->mask->feather.keys.size(); break;
      default: n = s->mask->expansion.keys.size(); break;
    }
  } else {
    const model::Layer& l = *s->layer;
    switch (s->which) {
      case QXGP_LayerStream_ANCHORPOINT: n = l.anchor.keys.size(); break;
      case QXGP_LayerStream_POSITION: n = l.position.keys.size(); break;
      case QXGP_LayerStream_SCALE: n = l.scale.keys.size(); break;
      case QXGP_LayerStream_ROTATION: n = l.rotation.keys.size(); break;
      case QXGP_LayerStream_OPACITY: n = l.opacity.keys.size(); break;
      // Markers are counted although GetNewStreamValue gives no value for them.
      case QXGP_LayerStream_MARKER: n = l.markers.size(); break;
      default: n = 0; break;
    }
  }
  *num = static_cast<int32_t>(n);
  return QX_ERR_NONE;
}

// ---- outlines ----
QXErr IsMaskOutlineOpen(QXGP_MaskOutlineValH outline, uint8_t* open) {
  const OutlineValue* o = Refs().outlines.Find(outline);
  if (!o || !open) return QX_ERR_PARAMETER;
  *open = o->path.closed ? 0 : 1;
  return QX_ERR_NONE;
}

QXErr GetMaskOutlineNumSegments(QXGP_MaskOutlineValH outline, int32_t* num) {
  const OutlineValue* o = Refs().outlines.Find(outline);
  if (!o || !num) return QX_ERR_PARAMETER;
  const int32_t n = static_cast<int32_t>(o->path.vertices.size());
  *num = o->path.closed ? n : std::max(0, n - 1);
  // The lower bound of 0 above keeps an open outline without vertices from reporting -1.
  return QX_ERR_NONE;
}

QXErr GetMaskOutlineVertexInfo(QXGP_MaskOutlineValH outline, int32_t index, QXGP_MaskVertex* vertex) {
  const OutlineValue* o = Refs().outlines.Find(outline);
  if (!o || !vertex) return QX_ERR_PARAMETER;
  const int32_t n = static_cast<int32_t>(o->path.vertices.size());
  // A closed outline answers its segment count with the first vertex, which closes the loop.
  const int32_t limit = o->path.closed ? n : n - 1;
  // With four vertices a closed outline accepts 0 to 4, where 4 wraps to vertex 0, and an open one
  // accepts 0 to 3. The test for n == 0 is needed because an empty closed outline has limit 0 and
  // would otherwise read a vertex that does not exist.
  if (index < 0 || index > limit || n == 0) return QX_ERR_PARAMETER;
  const model::MaskVertex& v = o->path.vertices[static_cast<size_t>(index == n ? 0 : index)];
  *vertex = {v.x, v.y, v.in_x, v.in_y, v.out_x, v.out_y};
  return QX_ERR_NONE;
}

}  // namespace

const QXGP_StreamSuite7* StreamSuite() {
  static const QXGP_StreamSuite7 suite = [] {
    auto s = FilledWithUnsupported<QXGP_StreamSuite7>();
    s.GetNewLayerStream = &GetNewLayerStream;
    s.GetNewMaskStream = &GetNewMaskStream;
    s.DisposeStream = &DisposeStream;
    s.GetNewStreamValue = &GetNewStreamValue;
    s.DisposeStreamValue = &DisposeStreamValue;
    return s;
  }();
  return &suite;
}

const QXGP_KeyframeSuite1* KeyframeSuite() {
  // With one slot there is no need for the filler.
  static const QXGP_KeyframeSuite1 suite = {&GetStreamNumKFs};
  return &suite;
}

const QXGP_LayerMaskSuite2* LayerMaskSuite() {
  // Filled by position, so a function moved in the suite's declaration must move here too.
  static const QXGP_LayerMaskSuite2 suite = {&GetLayerNumMasks, &GetLayerMaskByIndex, &DisposeMask,
                                             &GetMaskInvert,    &GetMaskMode,         &GetMaskName};
  return &suite;
}

const QXGP_MaskOutlineSuite2* MaskOutlineSuite() {
  static const QXGP_MaskOutlineSuite2 suite = {&IsMaskOutlineOpen, &GetMaskOutlineNumSegments,
                                               &GetMaskOutlineVertexInfo};
  return &suite;
}

}  // namespace tessary::suites
