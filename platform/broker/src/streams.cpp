// Positionable memory streams and client simple streams.
#include <algorithm>
#include <cstring>

#include "platform/broker/src/broker_internal.h"
#include "platform/broker/src/client_streams.h"

namespace miv_broker {
namespace {

// Provides streams over bytes in memory and streams that forward to a client's procs. A memory
// stream keeps its bytes behind a shared pointer but its position to itself, so clones see each
// other's writes and still move independently. Reads and writes advance the position, and Rewind
// and Seek set it. A client stream stores only the client's object and two procs. RegisterStreams
// publishes the factories under one interface and the methods under the class name of each
// container.
constexpr const char* kMemoryStreamClass = "MIVPositionableMemoryStream";
constexpr const char* kClientStreamClass = "MIVClientSimpleStream";

struct MemoryStream : Payload {
  std::shared_ptr<std::vector<unsigned char>> bytes =
      std::make_shared<std::vector<unsigned char>>();
  // Never passes the end of the bytes: reads stop there, writes grow the vector first, Seek
  // refuses to go beyond it, and nothing here shrinks the vector.
  uint64_t position = 0;
};

// Either proc may be null, for a stream that goes one way only; ClientRead and ClientWrite then
// answer with an error.
struct ClientStream : Payload {
  void* object = nullptr;
  MIVClientStreamReadProc read = nullptr;
  MIVClientStreamWriteProc write = nullptr;
};

MIVErrorHandle NotAStream() { return MakeError("not a stream of this class", "MIV", 5); }

MIVErrorHandle MemRead(MIVContainerHandle c, int32_t* bytesRead, void* buffer, int32_t count) {
  // Cleared before any failure can return, so a caller that ignores the error does not act on an
  // old count.
  if (bytesRead) *bytesRead = 0;
  if (const Failure* f = ArmedFailure("MIVSimpleStreamReadProc")) return FailureError(*f);
  auto* s = PayloadOf<MemoryStream>(c);
  if (s == nullptr) return NotAStream();
  // A null buffer is accepted when count is 0. A negative count has to be stopped here, because
  // the cast below would make it huge.
  if (bytesRead == nullptr || count < 0 || (count > 0 && buffer == nullptr))
    return MakeError("bad read arguments", "MIV", 3);
  uint64_t size = s->bytes->size();
  // The comparison keeps the unsigned subtraction from wrapping.
  uint64_t available = s->position < size ? size - s->position : 0;
  // With 10 bytes, position 7 and count 8, available is 3, so 3 bytes are copied and the position
  // becomes 10. The next read gives 0 bytes without an error, which is how the end shows.
  auto n = static_cast<size_t>(std::min<uint64_t>(available, static_cast<uint64_t>(count)));
  if (n) std::memcpy(buffer, s->bytes->data() + s->position, n);
  s->position += n;
  *bytesRead = static_cast<int32_t>(n);
  return nullptr;
}

MIVErrorHandle MemWrite(MIVContainerHandle c, const void* buffer, int32_t count) {
  if (const Failure* f = ArmedFailure("MIVSimpleStreamWriteProc")) return FailureError(*f);
  auto* s = PayloadOf<MemoryStream>(c);
  if (s == nullptr) return NotAStream();
  if (count < 0 || (count > 0 && buffer == nullptr))
    return MakeError("bad write arguments", "MIV", 3);
  // Tested before anything changes, and also for writes that would not grow the vector, so a
  // failed write leaves bytes and position as they were.
  if (AllocationFails()) return CoreError(1);
  auto& bytes = *s->bytes;
  // Writing overwrites in place and extends past the end: with 10 bytes, position 8 and count 5,
  // end is 13, so two bytes are replaced and three added.
  size_t end = static_cast<size_t>(s->position) + static_cast<size_t>(count);
  // Growing may move the storage. Clones are not affected, because they share the vector itself
  // and not a pointer to its data.
  if (bytes.size() < end) bytes.resize(end);
  if (count) std::memcpy(bytes.data() + s->position, buffer, static_cast<size_t>(count));
  s->position = end;
  return nullptr;
}

MIVErrorHandle MemClone(MIVContainerHandle c, MIVContainerHandle* out) {
  if (out) *out = nullptr;
  auto* s = PayloadOf<MemoryStream>(c);
  if (s == nullptr) return NotAStream();
  if (out == nullptr) return MakeError("no result address", "MIV", 3);
  // The clone starts at position 0, wherever the original stands.
  auto copy = std::make_unique<MemoryStream>();
  copy->bytes = s->bytes;  // same bytes, position of its own
  return CreateBuiltInContainer(out, kMemoryStreamClass, std::move(copy));
}

MIVErrorHandle MemRewind(MIVContainerHandle c) {
  auto* s = PayloadOf<MemoryStream>(c);
  if (s == nullptr) return NotAStream();
  s->position = 0;
  return nullptr;
}

MIVErrorHandle MemMark(MIVContainerHandle c, uint64_t* position) {
  auto* s = PayloadOf<MemoryStream>(c);
  if (s == nullptr) return NotAStream();
  if (position == nullptr) return MakeError("no result address", "MIV", 3);
  *position = s->position;
  return nullptr;
}

MIVErrorHandle MemSeek(MIVContainerHandle c, const uint64_t* position) {
  auto* s = PayloadOf<MemoryStream>(c);
  if (s == nullptr) return NotAStream();
  // A position equal to the size is allowed, so a caller can seek to the end and append.
  if (position == nullptr || *position > s->bytes->size())
    return MakeError("seek beyond the end of the stream", "MIV", 6);
  s->position = *position;
  return nullptr;
}

MIVErrorHandle ClientRead(MIVContainerHandle c, int32_t* bytesRead, void* buffer,
                          int32_t count) {
  if (bytesRead) *bytesRead = 0;
  auto* s = PayloadOf<ClientStream>(c);
  if (s == nullptr) return NotAStream();
  if (s->read == nullptr) return MakeError("stream cannot be read", "MIV", 5);
  // A local count gives the client a valid address even if the caller passed none. It is handed on
  // also when the client reports an error.
  int32_t n = 0;
  MIVErrorHandle error = s->read(s->object, &n, buffer, count);
  if (bytesRead) *bytesRead = n;
  return error;
}

MIVErrorHandle ClientWrite(MIVContainerHandle c, const void* buffer, int32_t count) {
  auto* s = PayloadOf<ClientStream>(c);
  if (s == nullptr) return NotAStream();
  if (s->write == nullptr) return MakeError("stream cannot be written", "MIV", 5);
  // Buffer and count are not checked here; judging them is left to the client's proc.
  return s->write(s->object, buffer, count);
}

MIVErrorHandle NewMemoryStream(MIVContainerHandle* out) {
  if (out) *out = nullptr;
  if (const Failure* f = ArmedFailure("MIVNewPositionableMemoryStreamProc"))
    return FailureError(*f);
  if (out == nullptr) return MakeError("no result address", "MIV", 3);
  return CreateBuiltInContainer(out, kMemoryStreamClass, std::make_unique<MemoryStream>());
}

MIVErrorHandle NewBufferStream(MIVContainerHandle* out, const void* data, uint32_t size) {
  if (out) *out = nullptr;
  if (out == nullptr || (size > 0 && data == nullptr))
    return MakeError("bad buffer stream arguments", "MIV", 3);
  auto s = std::make_unique<MemoryStream>();
  const auto* bytes = static_cast<const unsigned char*>(data);
  // The data is copied, so the caller may free its buffer afterwards, and writes to the stream do
  // not reach it. A null pointer with size 0 makes an empty stream.
  s->bytes->assign(bytes, bytes + size);
  return CreateBuiltInContainer(out, kMemoryStreamClass, std::move(s));
}

MIVErrorHandle NewClientSimpleStream(MIVContainerHandle* out, void* object,
                                     MIVClientStreamReadProc read, MIVClientStreamWriteProc write,
                                     MIVClientDeleteProc deleter) {
  if (out) *out = nullptr;
  // Failures are collected in this variable instead of returning at once, so they all pass the
  // single disposal at the end.
  MIVErrorHandle error = nullptr;
  if (const Failure* f = ArmedFailure("MIVNewClientSimpleStreamProc")) error = FailureError(*f);
  else if (out == nullptr) error = MakeError("no result address", "MIV", 3);
  if (error == nullptr) {
    auto s = std::make_unique<ClientStream>();
    s->object = object;
    s->read = read;
    s->write = write;
    Atom* name = NewAtom(kClientStreamClass);
    if (name == nullptr) {
      error = CoreError(1);
    } else {
      error = CreateContainer(out, object, name, deleter, name, 0, std::move(s));
      // The reference from NewAtom is given back whether or not the container was made.
      ReleaseAtom(name);
    }
    // Success has to leave here: the object now goes with the container, and the disposal below
    // would destroy it while in use.
    if (error == nullptr) return nullptr;
  }
  // The object is the broker's from the call on: a failed call still disposes of it.
  if (deleter) deleter(object);
  return error;
}

// File streams would let an engine open any path it is given; this broker has none. Client
// rewindable and positionable streams are not offered either.
MIVErrorHandle NotAvailable(MIVContainerHandle* out) {
  if (out) *out = nullptr;
  return MakeError("not available in this broker", "MIV", 7);
}

}  // namespace

void RegisterStreams() {
  const char* f = "MIVStreamFactoryInterface";
  Register(f, "NewPositionableMemoryStream", "MIVNewPositionableMemoryStreamProc",
           P(&NewMemoryStream));
  Register(f, "NewPositionableBufferStream", "MIVNewPositionableBufferStreamProc",
           P(&NewBufferStream));
  // Registered although it always fails, so a caller finds the proc and gets a clear error instead
  // of a failed lookup.
  Register(f, "NewPositionableFileStream", "MIVNewPositionableFileStreamProc", P(&NotAvailable));
  Register(f, "NewClientSimpleStream", "MIVNewClientSimpleStreamProc", P(&NewClientSimpleStream));
  Register(f, "NewClientRewindableStream", "MIVNewClientRewindableStreamProc",
           P(&NewClientRewindableStream));
  Register(f, "NewClientPositionableStream", "MIVNewClientPositionableStreamProc",
           P(&NewClientPositionableStream));
  RegisterClientStreamMethods();

  const char* m = kMemoryStreamClass;
  Register(m, "Read", "MIVSimpleStreamReadProc", P(&MemRead));
  Register(m, "Write", "MIVSimpleStreamWriteProc", P(&MemWrite));
  // One function serves this selector and the positionable one below, since a clone can both
  // rewind and seek.
  Register(m, "CreateIndependentlyRewindableStream",
           "MIVRewindableStreamCreateIndependentlyRewindableStreamProc", P(&MemClone));
  Register(m, "Rewind", "MIVRewindableStreamRewindProc", P(&MemRewind));
  Register(m, "CreateIndependentlyPositionableStream",
           "MIVPositionableStreamCreateIndependentlyPositionableStreamProc", P(&MemClone));
  Register(m, "Mark", "MIVPositionableStreamMarkProc", P(&MemMark));
  Register(m, "Seek", "MIVPositionableStreamSeekProc", P(&MemSeek));

  // Client streams get no Rewind, Mark or Seek, as the client supplies nothing to carry them out.
  Register(kClientStreamClass, "Read", "MIVSimpleStreamReadProc", P(&ClientRead));
  Register(kClientStreamClass, "Write", "MIVSimpleStreamWriteProc", P(&ClientWrite));
}

}  // namespace miv_broker
