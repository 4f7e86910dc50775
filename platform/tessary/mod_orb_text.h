// Modules ORB and WRD, text part: a text layer's laid-out characters at a layer time (the text
// grid), each character's font, glyph, colours and transforms, the glyph outlines as the host's
// outline shapes, and the layer's text-document stream. C++ only, as the host's own text objects.
//
// Coordinates are layer pixels, y down. A character's outlines are drawn about its own origin
// (the pen position on the baseline); its char-and-parent transform puts it into the layer.
#pragma once

#include "platform/broker/miv_types.h"
#include "platform/tessary/gp_suites.h"
#include "platform/tessary/mod_g.h"
#include "platform/tessary/mod_nvx.h"

#ifdef __cplusplus
#include <memory>
#include <vector>

#define ORB_TEXT_API __attribute__((visibility("default")))

// One character of a text grid, as the host laid it out.
class ORB_TEXT_API WRD_GridChar {
 public:
  WRD_GridChar();
  // With include_blanks false, blanks and line ends are not renderable: they draw nothing.
  bool IsRenderable(bool include_blanks) const;
  char32_t GetCharCode() const;
  // The font engine's font dictionary of the character's font; it belongs to the host (no
  // release). Null when no installed font matches the document's font.
  MIVContainerHandle GetFontDictionary() const;
  // The glyph id within that font (0: the font has no glyph for the character).
  uint32_t GetOffsetGlyphID() const;
  // The em-to-pixel matrix of the glyph (the size): what shapes the outline.
  G_Matrix3 GetGlyphTransform() const;
  // The character's own transform (animator scale and rotation about its origin, its offset),
  // then the move to its pen position in the layer.
  G_Matrix3 GetCharAndParentTransform() const;
  float GetOpacity() const;                       // 0..1
  void GetFillColor(float argb[4]) const;         // alpha, red, green, blue 0..1; alpha 0: no fill
  void GetStrokeColor(float argb[4]) const;
  double GetStrokeWidth() const;                  // pixels; 0: no stroke
  bool GetStrokeOverFill() const;
  void GetBlur(double* x, double* y) const;       // pixels

  // The host fills these when it lays the text out.
  char32_t code;
  bool blank;
  MIVContainerHandle font;
  uint32_t glyph;
  G_Matrix3 glyph_transform;
  G_Matrix3 char_transform;
  float opacity;
  float fill[4], stroke[4];
  double stroke_width;
  bool stroke_over_fill;
  double blur_x, blur_y;
};

// A text layer's characters at one layer time, in text order (line ends included).
class ORB_TEXT_API WRD_TextGrid {
 public:
  explicit WRD_TextGrid(std::vector<WRD_GridChar> chars);
  // A grid over characters shared with the host's other grids of the same layer and time.
  explicit WRD_TextGrid(std::shared_ptr<const std::vector<WRD_GridChar>> chars);
  int32_t NumChars() const;
  const WRD_GridChar& GetChar(int32_t index) const;   // 0 <= index < NumChars()
  int32_t NumRenderableChars() const;

 private:
  std::shared_ptr<const std::vector<WRD_GridChar>> chars_;
};

// Glyph outlines, one closed outline value per contour, read through the Mask Outline suite.
// The array owns them and gives them back when it is destroyed.
class ORB_TEXT_API ORB_TextShapesArray {
 public:
  ORB_TextShapesArray();
  ~ORB_TextShapesArray();
  ORB_TextShapesArray(const ORB_TextShapesArray&) = delete;
  ORB_TextShapesArray& operator=(const ORB_TextShapesArray&) = delete;
  int32_t Size() const;
  QXGP_MaskOutlineValH operator[](int32_t index) const;
  void Append(QXGP_MaskOutlineValH outline);   // taken over
  void Clear();

 private:
  std::vector<QXGP_MaskOutlineValH> outlines_;
};

// A stream object of the host; streams of different kinds are told apart by dynamic_cast.
class ORB_TEXT_API ORB_Stream {
 public:
  virtual ~ORB_Stream();
};

// What the host links to a text-document stream when something other than its keys drives the
// text (none in this host yet).
struct ORB_TextLinkedRecord {
  int32_t flags;
  int32_t status;
};

class ORB_TEXT_API ORB_TextDocumentStream : public ORB_Stream {
 public:
  explicit ORB_TextDocumentStream(const void* layer);
  // Bit 0: the document never changes (it has no keys).
  int32_t GetStreamFlags() const;
  const ORB_TextLinkedRecord* GetLinkedRecord() const;   // null: none
  const void* Layer() const { return layer_; }

 private:
  const void* layer_;
};

class ORB_TEXT_API ORB_TextLayer {
 public:
  explicit ORB_TextLayer(QXGP_LayerH layer);
  QXGP_LayerH Handle() const { return layer_; }
  // The grid at a layer time; the caller owns it.
  QXErr GetTextGrid(const Z_Time& layer_time, std::unique_ptr<WRD_TextGrid>* grid) const;
  // The outlines of grid characters first .. last - 1 at a layer time, each about its own
  // character's origin, appended to out. with_strokes is accepted for the host's interface and
  // changes nothing here (strokes are drawn from the same outlines).
  QXErr AcquireTextOutlines(const Z_Time& layer_time, int32_t first, int32_t last, bool with_strokes,
                            ORB_TextShapesArray* out) const;

 private:
  QXGP_LayerH layer_;
};

// The layer's text-layer object, or null when the layer is not a text layer. It lives as long
// as the open project.
QX_API ORB_TextLayer* ORB_GetTextLayer(QXGP_LayerH layer);
// The stream object behind a stream of ORB_GetStream (the text document's), or null for
// streams that have none (marker streams).
QX_API ORB_Stream* NVX_GetStreamObject(NVX_Stream stream);
#endif

// The first key of the stream at or after layer_time. *found 0 when there is none (then
// key_time is left alone). flags and reserved: 0.
QX_API QXErr NVX_FindKeyTime(NVX_Stream stream, const Z_Time* layer_time, int32_t flags, int32_t direction,
                             uint8_t* found, int32_t reserved, Z_Time* key_time);
