// Program streams the broker may also rewind and position, beside MIVClientSimpleStream.
#pragma once

#include <cstdint>

#include "engines/core/streams.h"
#include "platform/broker/client_stream_procs.h"

namespace MIV_T_NMT {

class MIVClientRewindableStream : public MIVClientSimpleStream {
 public:
  // A new stream over the same bytes with a position of its own (one reference for the
  // caller), e.g. through MIVNewClientRewindableStream of a new object.
  virtual MIVContainerHandle CreateIndependentlyRewindableStream() = 0;
  virtual void Rewind() = 0;
};

class MIVClientPositionableStream : public MIVClientRewindableStream {
 public:
  virtual MIVContainerHandle CreateIndependentlyPositionableStream() = 0;
  virtual uint64_t Mark() = 0;
  virtual void Seek(uint64_t position) = 0;
};

}  // namespace MIV_T_NMT

// Broker streams over object, with the ownership rule of MIVNewClientSimpleStream: the object
// is deleted when the stream factory is unavailable (the result is then 0), and is the broker's
// from the factory call on, also when that call fails (then it throws).
MIVContainerHandle MIVNewClientRewindableStream(MIV_T_NMT::MIVClientRewindableStream* object);
MIVContainerHandle MIVNewClientPositionableStream(MIV_T_NMT::MIVClientPositionableStream* object);
