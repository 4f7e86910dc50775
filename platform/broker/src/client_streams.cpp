// Streams over a plug-in's stream object: every method calls the object's proc.
#include "platform/broker/src/client_streams.h"

#include "platform/broker/src/broker_internal.h"

namespace miv_broker {
namespace {

// Turns a plug-in's object and its procs into a broker container whose methods call back into
// those procs. The two New functions fill a ClientProcs payload and hand it to Make, which creates
// a container whose type name and signature are both the class name. RegisterClientStreamMethods
// files the methods under that same class name, which is how a lookup on the container reaches
// them. Each method then recovers the payload from the handle and passes the stored object as the
// first argument.
constexpr const char* kRewindableClass = "MIVClientRewindableStream";
constexpr const char* kPositionableClass = "MIVClientPositionableStream";

// A null proc is one the plug-in did not supply or the class does not have; each method tests its
// own before calling.
struct ClientProcs : Payload {
  void* object = nullptr;
  MIVClientStreamReadProc read = nullptr;
  MIVClientStreamWriteProc write = nullptr;
  MIVClientStreamCloneProc createRewindable = nullptr;
  MIVClientStreamRewindProc rewind = nullptr;
  MIVClientStreamCloneProc createPositionable = nullptr;
  MIVClientStreamMarkProc mark = nullptr;
  MIVClientStreamSeekProc seek = nullptr;
};

MIVErrorHandle NotAStream() { return MakeError("not a stream of this class", "MIV", 5); }
MIVErrorHandle Unsupported() { return MakeError("stream cannot do this", "MIV", 5); }

// Takes over object whatever the outcome: on success the container keeps deleter, on failure it is
// run here, so a caller must not free object after an error. With a null deleter nothing is run.
MIVErrorHandle Make(const char* procName, const char* className, MIVContainerHandle* out,
                    std::unique_ptr<ClientProcs> procs, MIVClientDeleteProc deleter) {
  if (out) *out = nullptr;
  // Copied out first because procs is moved into CreateContainer, while the failure path below
  // still needs the object for deleter.
  void* object = procs->object;
  MIVErrorHandle error = nullptr;
  if (const Failure* f = ArmedFailure(procName)) error = FailureError(*f);
  else if (out == nullptr) error = MakeError("no result address", "MIV", 3);
  if (error == nullptr) {
    Atom* name = NewAtom(className);
    if (name == nullptr) {
      error = CoreError(1);
    } else {
      // CreateContainer takes its own references on the name, one as type and one as signature, so
      // the one from NewAtom is dropped right after, whether or not creation succeeded.
      error = CreateContainer(out, object, name, deleter, name, 0, std::move(procs));
      ReleaseAtom(name);
    }
    if (error == nullptr) return nullptr;
  }
  // The object is the broker's from the call on: a failed call still disposes of it.
  if (deleter) deleter(object);
  return error;
}

ClientProcs* Of(MIVContainerHandle c) { return PayloadOf<ClientProcs>(c); }

MIVErrorHandle Read(MIVContainerHandle c, int32_t* bytesRead, void* buffer, int32_t count) {
  if (bytesRead) *bytesRead = 0;
  ClientProcs* s = Of(c);
  if (s == nullptr) return NotAStream();
  if (s->read == nullptr) return Unsupported();
  // The proc gets a local count, so it has a valid address to write even when the caller passed
  // null for bytesRead. The count is passed on even with an error: a read that delivers 10 of 64
  // bytes and then fails reports both.
  int32_t n = 0;
  MIVErrorHandle error = s->read(s->object, &n, buffer, count);
  if (bytesRead) *bytesRead = n;
  return error;
}

MIVErrorHandle Write(MIVContainerHandle c, const void* buffer, int32_t count) {
  ClientProcs* s = Of(c);
  if (s == nullptr) return NotAStream();
  return s->write ? s->write(s->object, buffer, count) : Unsupported();
}

// out is cleared before the checks, so a refused call leaves null there; past them, the plug-in's
// proc fills it and its error is returned unchanged.
MIVErrorHandle CloneRewindable(MIVContainerHandle c, MIVContainerHandle* out) {
  if (out) *out = nullptr;
  ClientProcs* s = Of(c);
  if (s == nullptr) return NotAStream();
  return s->createRewindable ? s->createRewindable(s->object, out) : Unsupported();
}

MIVErrorHandle Rewind(MIVContainerHandle c) {
  ClientProcs* s = Of(c);
  if (s == nullptr) return NotAStream();
  return s->rewind ? s->rewind(s->object) : Unsupported();
}

MIVErrorHandle ClonePositionable(MIVContainerHandle c, MIVContainerHandle* out) {
  if (out) *out = nullptr;
  ClientProcs* s = Of(c);
  if (s == nullptr) return NotAStream();
  return s->createPositionable ? s->createPositionable(s->object, out) : Unsupported();
}

MIVErrorHandle Mark(MIVContainerHandle c, uint64_t* position) {
  if (position) *position = 0;
  ClientProcs* s = Of(c);
  if (s == nullptr) return NotAStream();
  return s->mark ? s->mark(s->object, position) : Unsupported();
}

MIVErrorHandle Seek(MIVContainerHandle c, const uint64_t* position) {
  ClientProcs* s = Of(c);
  if (s == nullptr) return NotAStream();
  return s->seek ? s->seek(s->object, position) : Unsupported();
}

}  // namespace

MIVErrorHandle NewClientRewindableStream(MIVContainerHandle* out, void* object,
                                         MIVClientStreamReadProc read,
                                         MIVClientStreamWriteProc write,
                                         MIVClientStreamCloneProc createRewindable,
                                         MIVClientStreamRewindProc rewind,
                                         MIVClientDeleteProc deleter) {
  auto procs = std::make_unique<ClientProcs>();
  procs->object = object;
  procs->read = read;
  procs->write = write;
  procs->createRewindable = createRewindable;
  procs->rewind = rewind;
  return Make("MIVNewClientRewindableStreamProc", kRewindableClass, out, std::move(procs),
              deleter);
}

MIVErrorHandle NewClientPositionableStream(
    MIVContainerHandle* out, void* object, MIVClientStreamReadProc read,
    MIVClientStreamWriteProc write, MIVClientStreamCloneProc createRewindable,
    MIVClientStreamRewindProc rewind, MIVClientStreamCloneProc createPositionable,
    MIVClientStreamMarkProc mark, MIVClientStreamSeekProc seek, MIVClientDeleteProc deleter) {
  auto procs = std::make_unique<ClientProcs>();
  procs->object = object;
  procs->read = read;
  procs->write = write;
  procs->createRewindable = createRewindable;
  procs->rewind = rewind;
  procs->createPositionable = createPositionable;
  procs->mark = mark;
  procs->seek = seek;
  return Make("MIVNewClientPositionableStreamProc", kPositionableClass, out, std::move(procs),
              deleter);
}

void RegisterClientStreamMethods() {
  for (const char* c : {kRewindableClass, kPositionableClass}) {
    Register(c, "Read", "MIVSimpleStreamReadProc", P(&Read));
    Register(c, "Write", "MIVSimpleStreamWriteProc", P(&Write));
    Register(c, "CreateIndependentlyRewindableStream",
             "MIVRewindableStreamCreateIndependentlyRewindableStreamProc", P(&CloneRewindable));
    Register(c, "Rewind", "MIVRewindableStreamRewindProc", P(&Rewind));
  }
  // Only the positionable class gets these three, so a lookup through a rewindable stream's
  // signature finds no Mark or Seek.
  const char* p = kPositionableClass;
  Register(p, "CreateIndependentlyPositionableStream",
           "MIVPositionableStreamCreateIndependentlyPositionableStreamProc", P(&ClonePositionable));
  Register(p, "Mark", "MIVPositionableStreamMarkProc", P(&Mark));
  Register(p, "Seek", "MIVPositionableStreamSeekProc", P(&Seek));
}

}  // namespace miv_broker
