// Client wrappers of broker streams, and program streams handed to the broker.
#pragma once

#include <cstdint>

#include "engines/core/container.h"
#include "engines/core/miv_memory.h"
#include "engines/core/vtab_cache.h"
#include "platform/broker/miv_core_procs.h"

namespace MIV_T_NMT {

class CMIVSimpleStream : public MIVContainerBaseGeneric {
 public:
  // Takes a reference ("invalid container" when refused), then looks the methods up.
  explicit CMIVSimpleStream(MIVContainerHandle container);
  // With adopt, the reference a factory returned (MIVNewClientSimpleStream) passes to the
  // wrapper; "invalid container" for container 0.
  CMIVSimpleStream(MIVContainerHandle container, bool adopt);
  // Looks up the simple-stream methods of the container stream already holds.
  static void InitMethods(CMIVSimpleStream& stream);

  int32_t Read(void* buffer, int32_t count);         // bytes read; throws on error
  void Write(const void* buffer, int32_t count);     // throws on error

 protected:
  MIVVTabRef simple_;
};

class CMIVRewindableStream : public CMIVSimpleStream {
 public:
  explicit CMIVRewindableStream(MIVContainerHandle container);
  void Rewind();

 protected:
  CMIVRewindableStream(MIVContainerHandle container, bool adopt);
  MIVVTabRef rewindable_;
};

class CMIVPositionableStream : public CMIVRewindableStream {
 public:
  // A new broker memory stream. The wrapper adopts the reference the factory returned.
  CMIVPositionableStream();
  explicit CMIVPositionableStream(MIVContainerHandle container);
  uint64_t Mark();
  void Seek(uint64_t position);

 private:
  struct Adopt {};
  CMIVPositionableStream(MIVContainerHandle container, Adopt);
  static MIVContainerHandle NewMemoryStream();
  void InitPositionable();
  MIVVTabRef positionable_;
};

// A program stream the broker reads or writes.
class MIVClientSimpleStream : public CMIVVirtualClientBase {
 public:
  virtual int32_t Read(void* buffer, int32_t count) = 0;
  virtual void Write(const void* buffer, int32_t count) = 0;
};

}  // namespace MIV_T_NMT

// A broker simple stream over object (one reference for the caller). The call owns object:
// it is deleted when the stream factory is unavailable (the result is then 0), and from the
// factory call on it belongs to the broker, also when that call fails (then it throws).
MIVContainerHandle MIVNewClientSimpleStream(MIV_T_NMT::MIVClientSimpleStream* object);
