// One effect call's records, as the host fills them before it calls effect code.
#include "platform/tessary/host/effect_calls.h"
#include "platform/tessary/host/host_state.h"

namespace tessary {
namespace {

host::LiveSet<EffectCall>& Running() {
  static host::LiveSet<EffectCall> running;
  return running;
}
// Kept apart from the running calls because the address of a record has to be checked before its
// contents may be read.
host::LiveSet<EF_EffectRecord>& Records() {
  static host::LiveSet<EF_EffectRecord> records;
  return records;
}

// The n-th check of a call answers the user's cancel.
QXErr Check(int checks, int cancel_at) {
  // Abort and progress calls count together: with cancel_at 3, two abort checks and then one
  // progress call give checks 3, and that progress call answers the cancel. The fourth check
  // answers no error again, and a cancel_at of 0 or less never cancels.
  return cancel_at > 0 && checks == cancel_at ? QX_ERR_USER_CANCEL : QX_ERR_NONE;
}

}  // namespace

struct EffectCallAccessImpl {
  static QXErr Abort(EF_EffectRef effect) {
    EffectCall* call = EffectCallAccess::Find(effect);
    if (!call) return QX_ERR_PARAMETER;
    ++call->abort_checks;
    return Check(call->abort_checks + call->progress_calls, call->options_.cancel_at_check);
  }
  static QXErr Progress(EF_EffectRef effect, int32_t count, int32_t total) {
    EffectCall* call = EffectCallAccess::Find(effect);
    if (!call) return QX_ERR_PARAMETER;
    ++call->progress_calls;
    call->last_progress_count = count;
    call->last_progress_total = total;
    return Check(call->abort_checks + call->progress_calls, call->options_.cancel_at_check);
  }
};

EffectCall* EffectCallAccess::Find(EF_EffectRef effect) {
  // The address is looked up before words[0] is read, so an unknown pointer is not followed. The
  // second lookup then refuses a word that no longer names a running call.
  if (!Records().Find(effect)) return nullptr;
  return Running().Find(reinterpret_cast<const void*>(effect->words[0]));
}

EffectCall::EffectCall(const EffectCallOptions& options) : options_(options) {
  // Find gets from the record back to the call through this word. Both addresses are registered,
  // so the object must stay where it is until its destructor runs.
  record_.words[0] = reinterpret_cast<uintptr_t>(this);
  Records().Add(&record_);
  Running().Add(this);
  in_.basic_suite = options.basic_suite ? BasicSuite() : nullptr;
  in_.utils = EffectUtilCallbacks();
  in_.effect_ref = &record_;
  in_.mode = options.mode;
  in_.abort = &EffectCallAccessImpl::Abort;
  in_.progress = options.progress ? &EffectCallAccessImpl::Progress : nullptr;
}

EffectCall::~EffectCall() {
  Running().Remove(this);
  Records().Remove(&record_);
}

}  // namespace tessary
