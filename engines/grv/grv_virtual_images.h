// Virtual images and flattener events made from the program's own objects: the engine calls the
// procs back with the object; every proc runs inside the error barrier.
#pragma once

#include <cstdint>

#include "engines/core/container.h"
#include "engines/core/miv_memory.h"
#include "engines/grv/grv_clients.h"
#include "platform/broker/grv_client_procs.h"

namespace MIV_T_NMT {

struct GRVVirtualImageIteratorTag;
struct GRVVirtualImageTileTag;

// A tile of a virtual image: a holder plus the virtual-image methods.
class CGRVVirtualImageTile : public TMIVContainerBase<GRVVirtualImageTileTag> {
 public:
  CGRVVirtualImageTile() noexcept = default;
  // Takes a reference and looks the methods up ("invalid container" when refused).
  explicit CGRVVirtualImageTile(MIVContainerHandle tile);
  MIVProcPtr Method(int32_t index) const { return methods_.Method(container_, index); }

 private:
  MIVVTabRef methods_;
};

class CGRVVirtualImageIterator : public TMIVContainerBase<GRVVirtualImageIteratorTag> {
 public:
  CGRVVirtualImageIterator() noexcept = default;
  explicit CGRVVirtualImageIterator(MIVContainerHandle iterator);
  virtual ~CGRVVirtualImageIterator() = default;
  CGRVVirtualImageIterator(const CGRVVirtualImageIterator&) = default;
  CGRVVirtualImageIterator& operator=(const CGRVVirtualImageIterator&) = default;
  // The next tile, an empty holder for none; the engine's error is thrown.
  virtual CGRVVirtualImageTile GetTile();
  virtual CGRVImage GetTileImage();

 private:
  MIVContainerHandle Get(int32_t selector) const;
  MIVVTabRef methods_;
};

// The program's producer of a virtual image's pixels.
class GRVVirtualImageProducerObject : public CMIVVirtualClientBase {
 public:
  // May replace image and fill iterator; both are handed to the engine afterwards.
  virtual void Produce(CGRVImage& image, int32_t a, int32_t b, int32_t c, int32_t d,
                       CGRVVirtualImageIterator& iterator, int32_t value, int32_t* out) = 0;
  virtual MIVContainerBaseGeneric Second() = 0;
  virtual MIVContainerBaseGeneric Third() = 0;
};

class GRVVirtualImageIteratorObject : public CMIVVirtualClientBase {
 public:
  virtual MIVContainerBaseGeneric Next() = 0;
};

namespace GRVVirtualImageProcs {
MIVErrorHandle Produce(void* producer, MIVContainerHandle* image, int32_t a, int32_t b, int32_t c,
                       int32_t d, MIVContainerHandle* iterator, int32_t value, int32_t* out);
MIVErrorHandle Second(void* producer, MIVContainerHandle* out);
MIVErrorHandle Third(void* producer, MIVContainerHandle* out);
MIVErrorHandle Next(void* iterator, MIVContainerHandle* out);
void Delete(void* object);
}  // namespace GRVVirtualImageProcs

// The engine's new container over the object, or 0 when the interface is unavailable (the
// object is then deleted at once). From the factory call on the object is the engine's.
MIVContainerHandle GRVNewVirtualImageProducer(GRVVirtualImageProducerObject* producer);
MIVContainerHandle GRVNewVirtualImageIterator(GRVVirtualImageIteratorObject* iterator);
// NewVirtualImageTile with the caller's two arguments, or 0 when unavailable.
MIVContainerHandle GRVNewVirtualImageTile(intptr_t a, intptr_t b);

// The program's receiver of the flattener's events.
class GRVFlattenerEventsHandler {
 public:
  virtual ~GRVFlattenerEventsHandler() = default;
  virtual bool OnImage(CGRVImage& image) = 0;
  virtual bool OnValue(int32_t value) = 0;
  virtual MIVContainerBaseGeneric Get() = 0;
  virtual MIVContainerBaseGeneric GetForValue(int32_t value) = 0;
  virtual MIVContainerBaseGeneric GetForPaint(int32_t value, CGRVPaint& paint) = 0;
};

namespace GRVFlattenerEventProcs {
MIVErrorHandle OnImage(MIVContainerHandle image, void* handler, uint8_t* out);
MIVErrorHandle OnValue(int32_t value, void* handler, uint8_t* out);
MIVErrorHandle Get(void* handler, MIVContainerHandle* out);
MIVErrorHandle GetForValue(int32_t value, void* handler, MIVContainerHandle* out);
MIVErrorHandle GetForPaint(int32_t value, MIVContainerHandle paint, void* handler,
                           MIVContainerHandle* out);
}  // namespace GRVFlattenerEventProcs

// The record handed to the flattener: the five event procs in words 4 to 8, the rest 0.
GRVFlattenerEventsRecord GRVMakeFlattenerEventsRecord() noexcept;
// SetFlattenerEventsHandler20 (settings, record, handler); the engine's error is thrown and
// KSTException "couldn't load flattening settings manager interface" without the interface.
void GRVFlatSettingsSetFlattenerEventsHandler(MIVContainerHandle settings,
                                              GRVFlattenerEventsHandler* handler);

}  // namespace MIV_T_NMT
