// Display-list ports record every drawing operation as a value; playback hands each one to the
// target port through the method the target answers, so a program's own procs registered on
// the target take effect. Comments go to the caller's callback instead.
//
// The recording stays in the engine's memory; the stream given to NewPort is only held, which
// is all a caller can tell apart.
#include "platform/broker/grv_stand_in.h"
#include "platform/broker/src/graphics_engine_internal.h"

namespace miv_broker {
namespace {

constexpr const char* kPortClass = "GRVDisplayListPort";

// A display list taken from a port: the same recording, seen live.
struct DisplayListPayload : Payload {
  std::shared_ptr<Recording> recording;
};

struct DisplayListPortPayload : RecordingPortPayload {
  ContainerRef list;  // made on first GetDisplayList
};

MIVContainerHandle NewPort(MIVContainerHandle stream, uintptr_t) {
  if (ArmedFailure("GRVDisplayListPortNewPortProcV7")) return nullptr;
  if (stream != nullptr && LiveContainer(stream) == nullptr) return nullptr;
  auto payload = std::make_unique<DisplayListPortPayload>();
  payload->stream = ContainerRef(stream);
  MIVContainerHandle out = nullptr;
  if (MIVErrorHandle e = NewPortContainer(&out, kPortClass, std::move(payload))) {
    ReleaseError(e);
    return nullptr;
  }
  return out;
}

MIVErrorHandle GetDisplayList(MIVContainerHandle port, MIVContainerHandle* out) {
  if (out) *out = nullptr;
  auto* p = PayloadOf<DisplayListPortPayload>(port);
  if (p == nullptr || out == nullptr) return MakeError("not a display-list port", "GRV", 4);
  if (p->list.Get() == nullptr) {
    auto payload = std::make_unique<DisplayListPayload>();
    payload->recording = p->recording;
    MIVContainerHandle made = nullptr;
    if (MIVErrorHandle e = CreateBuiltInContainer(&made, "GRVDisplayList", std::move(payload)))
      return e;
    p->list = ContainerRef(made);
    ReleaseContainer(made);
  }
  *out = p->list.Get();
  return nullptr;
}

MIVErrorHandle PlayFrom(MIVContainerHandle source, MIVContainerHandle target, MIVProcPtr cb) {
  std::shared_ptr<Recording> recording = RecordingOf(source);
  if (recording == nullptr) return MakeError("not a display list", "GRV", 4);
  if (PortOf(target) == nullptr && LiveContainer(target) == nullptr)
    return MakeError("invalid target port", "GRV", 4);
  // A copy: the target may be the recording port itself.
  const std::vector<DrawOp> ops = recording->ops;
  const ContainerRef keep(target);
  return Play(ops, target, cb);
}

MIVErrorHandle PlayPort(MIVContainerHandle port, MIVContainerHandle target, uintptr_t,
                        MIVProcPtr cb) {
  if (const Failure* f = ArmedFailure("GRVDisplayListPortPlayDisplayListProcV3"))
    return FailureError(*f);
  return PlayFrom(port, target, cb);
}

MIVErrorHandle PlayList(MIVContainerHandle list, MIVContainerHandle target, uintptr_t,
                        MIVProcPtr cb) {
  return PlayFrom(list, target, cb);
}

MIVErrorHandle AddComment(MIVContainerHandle port, const char* text) {
  if (PayloadOf<RecordingPortPayload>(port) == nullptr)
    return MakeError("not a display-list port", "GRV", 4);
  DrawOp op;
  op.op = Op::kComment;
  op.text = text ? text : "";
  return PortOf(port)->Apply(port, op);
}

}  // namespace

std::shared_ptr<Recording> RecordingOf(MIVContainerHandle c) {
  if (auto* port = PayloadOf<RecordingPortPayload>(c)) return port->recording;
  if (auto* list = PayloadOf<DisplayListPayload>(c)) return list->recording;
  return nullptr;
}

MIVErrorHandle Play(const std::vector<DrawOp>& ops, MIVContainerHandle target,
                    MIVProcPtr commentCallback) {
  for (const DrawOp& op : ops) {
    if (op.op == Op::kComment) {
      if (commentCallback)
        reinterpret_cast<GRVDisplayListCommentProc>(commentCallback)(target, op.text.c_str());
      continue;
    }
    if (MIVErrorHandle e = CallPortMethod(target, op)) return e;
  }
  return nullptr;
}

void RegisterGraphicsEngineDisplayList() {
  RegisterPortClass(kPortClass);
  const char* i = "GRVDisplayListPortInterface";
  Register(i, "NewPort", "GRVDisplayListPortNewPortProcV7", P(&NewPort));
  Register(i, "GetDisplayList", "GRVDisplayListPortGetDisplayListProc", P(&GetDisplayList));
  Register(i, "PlayDisplayList", "GRVDisplayListPortPlayDisplayListProcV3", P(&PlayPort));
  Register(i, "AddComment", "GRVDisplayListPortAddCommentProc", P(&AddComment));
  Register("GRVDisplayListInterface", "PlayDisplayList", "GRVDisplayListPlayDisplayListProc",
           P(&PlayList));
}

}  // namespace miv_broker

MIVErrorHandle GRVStandInNewRecordingPort(MIVContainerHandle* out) {
  if (out == nullptr) return miv_broker::MakeError("no place for the port", "GRV", 2);
  *out = miv_broker::NewPort(nullptr, 0);
  return *out ? nullptr : miv_broker::CoreError(1);
}

int32_t GRVStandInRecordedCount(MIVContainerHandle c) {
  auto recording = miv_broker::RecordingOf(c);
  return recording ? static_cast<int32_t>(recording->ops.size()) : -1;
}
