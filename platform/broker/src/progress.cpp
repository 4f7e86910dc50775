// Progress objects: forward updates to a client callback; null progress ignores them.
#include <unordered_set>

#include "platform/broker/src/broker_internal.h"

namespace miv_broker {
namespace {

// Keeps reference-counted progress objects and passes updates on to their callbacks. Make enters
// each new object in the Live set with one reference, and From looks a handle up there before it
// is dereferenced, so a stale or foreign handle counts as no object. The last Release takes the
// object out of the set, tells the client and deletes it.
struct Progress {
  int32_t refs = 1;
  void* object = nullptr;
  MIVProgressUpdateCallback update = nullptr;
  MIVProgressReleaseCallback release = nullptr;
};

std::unordered_set<Progress*>& Live() {
  // Allocated once and never destroyed, so handles can still be checked while the process exits.
  static auto* live = new std::unordered_set<Progress*>();
  return *live;
}

Progress* From(MIVProgressHandle h) {
  Progress* p = reinterpret_cast<Progress*>(h);
  return h && Live().count(p) ? p : nullptr;
}

MIVProgressHandle Make(void* object, MIVProgressUpdateCallback update,
                       MIVProgressReleaseCallback release) {
  auto* p = new Progress{1, object, update, release};
  Live().insert(p);
  ++S().liveProgress;
  return reinterpret_cast<MIVProgressHandle>(p);
}

MIVProgressHandle NewNullProgress() {
  if (AllocationFails()) return nullptr;
  return Make(nullptr, nullptr, nullptr);
}

MIVProgressHandle NewClientProgress(void* object, MIVProgressUpdateCallback update,
                                    MIVProgressReleaseCallback release) {
  if (ArmedFailure("MIVProgressNewClientProgressProc") || AllocationFails()) return nullptr;
  // A client object needs an update callback, so an object without one is always a null progress.
  if (update == nullptr) return nullptr;
  return Make(object, update, release);
}

MIVProgressHandle AddRef(MIVProgressHandle h) {
  if (Progress* p = From(h)) ++p->refs;
  // The handle comes back even if it is unknown; only the count is left alone then.
  return h;
}

void Release(MIVProgressHandle h) {
  Progress* p = From(h);
  if (p == nullptr || --p->refs > 0) return;
  // Removed before the callback runs, so a call made from inside it with the same handle finds
  // nothing.
  Live().erase(p);
  --S().liveProgress;
  if (p->release) p->release(p->object);
  delete p;
}

int32_t Update(MIVProgressHandle h, float fraction, int32_t a, int32_t b) {
  Progress* p = From(h);
  if (p == nullptr || p->update == nullptr) return 0;
  // The client's answer is reduced to 0 or 1: a callback returning -5 gives 1.
  return p->update(p->object, fraction, a, b) != 0 ? 1 : 0;
}

}  // namespace

int32_t UpdateProgress(MIVProgressHandle progress, float fraction) {
  return Update(progress, fraction, 0, 0);
}

void RegisterProgressInterface() {
  const char* i = "MIVProgressInterface";
  Register(i, "NewNullProgress", "MIVProgressNewNullProgressProc", P(&NewNullProgress));
  Register(i, "NewClientProgress", "MIVProgressNewClientProgressProc", P(&NewClientProgress));
  Register(i, "AddRef", "MIVProgressAddRefProc", P(&AddRef));
  Register(i, "Release", "MIVProgressReleaseProc", P(&Release));
  Register(i, "Update", "MIVProgressUpdateProc", P(&Update));
}

}  // namespace miv_broker
