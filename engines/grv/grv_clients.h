// Client classes of graphics engine objects: a container holder plus the table that drives it.
// Built from a container they take a reference; built by a factory they adopt its reference.
#pragma once

#include "engines/core/container.h"
#include "engines/core/miv_error.h"
#include "engines/core/proc_tables.h"
#include "engines/core/vtab_cache.h"
#include "engines/grv/grv_image.h"
#include "platform/broker/grv_procs.h"

class CGRVFlatSettings;

namespace MIV_T_NMT {

// Method caches of dictionaries (Clone, CopyEntries, Get; and Set).
TDelVTabList& OVBDictionaryMethodList();
TDelVTabList& OVBDictionarySetMethodList();

struct GRVPortTag;
struct GRVColorSpaceTag;
struct GRVPaintTag;
struct GRVImageTag;
struct GRVDisplayListTag;

class CGRVPort : public TMIVContainerBase<GRVPortTag> {
 public:
  CGRVPort() noexcept = default;
  // Takes a reference and looks the port methods of the container's class up ("invalid
  // container" when they cannot all be fetched).
  explicit CGRVPort(MIVContainerHandle port);
  CGRVPort(MIVContainerHandle port, bool adopt);
  // A port method; the cached table is checked as every method read is (MIVVTabRef).
  MIVProcPtr Method(int32_t index) const { return port_.Method(container_, index); }
  // The error the port holds, adopted (handle 0 = none).
  CMIVError GetMIVError() const;
  bool HasMIVError() const;
  // Methods of the port (grv_port_methods.cpp). PortOptions: mode 0 queries, 2 sets, 3 clears.
  uint32_t PortOptions(int32_t mode, uint32_t bits) const;
  void NewPath() const;  // result ignored
  void Rect(float a, float b, float c, float d) const;  // result ignored
  void Clip() const;  // the engine's error is thrown
  void SetColorServer(MIVContainerHandle paint) const;  // the engine's error is thrown

 private:
  MIVVTabRef port_;
};

class CGRVGStatePort : public CGRVPort {
 public:
  CGRVGStatePort() noexcept = default;
  explicit CGRVGStatePort(MIVContainerHandle port);
  CGRVGStatePort(MIVContainerHandle port, bool adopt);
  MIVProcPtr GStateMethod(int32_t index) const { return gstate_.Method(container_, index); }
  // Line width of the current graphics state (the other stroke parameters are not used).
  float GetStrokeLineWidth() const;
  // Walks the current path; the result is ignored.
  void IteratePathSegs(GRVPathMoveToProc moveTo, GRVPathLineToProc lineTo,
                       GRVPathCurveToProc curveTo, GRVPathClosePathProc closePath,
                       void* data) const;
  // The current paint server, with its own reference; the engine's error is thrown.
  class CGRVPaint GetColorServer() const;

 private:
  MIVVTabRef gstate_;
};

class CGRVDisplayListPort : public CGRVPort {
 public:
  CGRVDisplayListPort() noexcept = default;
  explicit CGRVDisplayListPort(MIVContainerHandle port);
  CGRVDisplayListPort(MIVContainerHandle port, bool adopt);
  // PlayDisplayList (this port, target, 0, callback); the engine's error is thrown.
  void PlayDisplayList(const CGRVPort& target, MIVProcPtr callback) const;
  // A new display-list port recording into stream (grv_flattening_port.cpp); 0 when the
  // interface is unavailable or the engine made none.
  static MIVContainerHandle NewPort(MIVContainerHandle stream);
  // The recording, with its own reference; the engine's error is thrown.
  class CGRVDisplayList GetDisplayList() const;
  MIVTableRef Table() const noexcept { return table_; }

 private:
  MIVTableRef table_ = nullptr;
};

// A port that flattens transparency of what is drawn into it (grv_flattening_port.cpp).
class CGRVFlatteningPort : public CGRVGStatePort {
 public:
  // NewFlatPort (settings, colour space, bounds); the port is held with its own reference.
  CGRVFlatteningPort(MIVContainerHandle settings, MIVContainerHandle colorSpace,
                     const float bounds[4]);
  // Takes a reference on a port the engine made.
  explicit CGRVFlatteningPort(MIVContainerHandle port);
  // A copy keeps the port only when the engine says it is a flattening port; any other port
  // is released and the copy left empty.
  explicit CGRVFlatteningPort(const CGRVGStatePort& port);
  CGRVFlatteningPort(const CGRVFlatteningPort& other);
  CGRVFlatteningPort& operator=(const CGRVFlatteningPort&) = delete;
  // Flattens into destination, reporting through progress; the engine's error is thrown.
  bool ShowPageB(const CGRVPort& destination, MIVProgressHandle progress) const;
  // The colour space and the settings the port flattens with, each with its own reference;
  // the engine's error is thrown.
  class CGRVColorSpace GetCompositeColorSpace() const;
  CGRVFlatSettings GetSettings() const;
  MIVTableRef Table() const noexcept { return flat_; }

 private:
  MIVTableRef flat_ = nullptr;
};

class CGRVDisplayList : public TMIVContainerBase<GRVDisplayListTag> {
 public:
  CGRVDisplayList() noexcept = default;
  explicit CGRVDisplayList(MIVContainerHandle list);
  MIVTableRef Table() const noexcept { return table_; }

 private:
  MIVTableRef table_ = nullptr;
};

class CGRVColorSpace : public TMIVContainerBase<GRVColorSpaceTag> {
 public:
  CGRVColorSpace() noexcept = default;
  // A new base colour space of kind with five options (the new container is adopted).
  CGRVColorSpace(int32_t kind, bool b1, bool b2, bool b3, bool b4, bool b5);
  // A new calibrated space from the colour profile the holder has (adopted).
  CGRVColorSpace(const MIVContainerBaseGeneric& profile, bool b1, bool b2, bool b3, bool b4,
                 bool b5);
  // A new indexed space over base from an image record's palette words (adopted).
  CGRVColorSpace(const CGRVColorSpace& base, uint32_t paletteB, uint32_t paletteA,
                 int32_t entryKind, uint32_t high);
  explicit CGRVColorSpace(MIVContainerHandle colorSpace);
  CGRVColorSpace(MIVContainerHandle colorSpace, bool adopt);
  MIVTableRef Table() const noexcept { return table_; }
  // The engine's answers (grv_colors.cpp); each throws when the interface is unavailable.
  int32_t GetFamily() const;
  int32_t NumComponents() const;
  int32_t NumColorComponents() const;
  // Converts one colour through this (the source) space's table; options may be a null
  // holder. The engine's error is thrown and out is then left as the engine left it.
  void ConvertOneColor(const CGRVColorSpace& destination, const float* in, float* out,
                       MIVContainerHandle options) const;

 private:
  MIVTableRef table_ = nullptr;
};

class CGRVPaint : public TMIVContainerBase<GRVPaintTag> {
 public:
  CGRVPaint() noexcept = default;
  explicit CGRVPaint(MIVContainerHandle paint);
  CGRVPaint(MIVContainerHandle paint, bool adopt);
  MIVTableRef Table() const noexcept { return table_; }
  // Paint-server type (kGRV...PaintServer), its colour space (own reference) and the constant
  // colour's components (null for a paint that is not constant).
  int32_t GetType() const;
  CGRVColorSpace GetColorSpace() const;
  const float* GetConstantValues() const;

 private:
  MIVTableRef table_ = nullptr;
};

class CGRVImage : public TMIVContainerBase<GRVImageTag> {
 public:
  CGRVImage() noexcept = default;
  explicit CGRVImage(MIVContainerHandle image);
  // The image GRVNewImageFromRecord makes over the record's pixels (adopted; empty when the
  // record's colour kind makes no image or the engine has no images).
  CGRVImage(const GRVImageRecord& record, const MIVContainerBaseGeneric& profile,
            const MIVContainerBaseGeneric& extra);
  MIVTableRef Table() const noexcept { return table_; }

 private:
  MIVTableRef table_ = nullptr;
};

}  // namespace MIV_T_NMT
