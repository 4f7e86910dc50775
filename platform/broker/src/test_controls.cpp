// Test controls of the broker stand-in (see miv_broker_test.h).
#include "platform/broker/miv_broker_test.h"
#include "platform/broker/src/broker_internal.h"

using namespace miv_broker;

extern "C" {

// Lets tests take procs out of the broker and put them back, set up failures, and read live-object
// counts and reported texts. It all works on the one state behind S(), so settings carry over from
// test to test until undone. Removed procs move from interfaces to shelved, where
// MIVBrokerTestReregister finds them. The failure setters just record what should fail;
// MIVBrokerTestClearFailures resets these but leaves shelved procs and reported texts alone.
void MIVBrokerTestUnregister(const char* iface) {
  if (iface == nullptr) return;
  auto found = S().interfaces.find(iface);
  if (found != S().interfaces.end()) {
    // Merging entry by entry keeps procs that MIVBrokerTestRemoveProc shelved earlier for the same
    // interface.
    for (auto& entry : found->second) S().shelved[iface][entry.first] = entry.second;
    S().interfaces.erase(found);
  }
  // Advances even when the interface was not registered, unlike MIVBrokerTestRemoveProc, which
  // needs at least one removal.
  AdvanceUnregisterCount();
}

void MIVBrokerTestReregister(const char* iface) {
  if (iface == nullptr) return;
  auto found = S().shelved.find(iface);
  if (found == S().shelved.end()) return;
  // A shelved proc replaces one registered under the same key in the meantime.
  for (auto& entry : found->second) S().interfaces[iface][entry.first] = entry.second;
  S().shelved.erase(found);
}

int32_t MIVBrokerTestRemoveProc(const char* iface, const char* selector) {
  if (iface == nullptr || selector == nullptr) return 0;
  auto found = S().interfaces.find(iface);
  if (found == S().interfaces.end()) return 0;
  int32_t removed = 0;
  for (auto it = found->second.begin(); it != found->second.end();) {
    // The selector is just the first part of the key, so one call can remove several entries.
    if (it->first.first == selector) {
      // Copy before erasing, since erase invalidates the entry that it points to.
      S().shelved[iface][it->first] = it->second;
      it = found->second.erase(it);
      ++removed;
    } else {
      ++it;
    }
  }
  if (removed) AdvanceUnregisterCount();
  return removed;
}

void MIVBrokerTestFailProc(const char* procName, const char* message, const char* component,
                           int32_t id) {
  if (procName == nullptr) return;
  // A second call for the same proc replaces its earlier failure.
  S().failures[procName] = Failure{message ? message : "", component ? component : "", id};
}

void MIVBrokerTestRefuseRegistration(const char* procName) {
  if (procName) S().refusedRegistrations.insert(procName);
}

void MIVBrokerTestFailAllocations(int32_t count) { S().failingAllocations = count; }

void MIVBrokerTestFailBlockAllocations(int32_t count) { S().failingBlockAllocations = count; }

void MIVBrokerTestClearFailures(void) {
  S().failures.clear();
  S().refusedRegistrations.clear();
  S().failingAllocations = 0;
  S().failingBlockAllocations = 0;
}

int32_t MIVBrokerTestLiveContainers(void) { return static_cast<int32_t>(S().containers.size()); }
int32_t MIVBrokerTestLiveBlocks(void) { return static_cast<int32_t>(S().blocks.size()); }
int32_t MIVBrokerTestLiveAtoms(void) { return static_cast<int32_t>(S().liveAtoms.size()); }
int32_t MIVBrokerTestLiveErrors(void) { return static_cast<int32_t>(S().errors.size()); }
int32_t MIVBrokerTestLiveSharedBuffers(void) { return S().liveSharedBuffers; }
int32_t MIVBrokerTestLiveProgress(void) { return S().liveProgress; }
int32_t MIVBrokerTestLiveProfiles(void) { return S().liveProfiles; }
int32_t MIVBrokerTestLookupCount(void) { return S().lookups; }

int32_t MIVBrokerTestReportedCount(void) { return static_cast<int32_t>(S().reported.size()); }

const char* MIVBrokerTestReported(int32_t n) {
  if (n < 0 || static_cast<size_t>(n) >= S().reported.size()) return "";
  // The pointer refers to the stored text, so it must not be used after
  // MIVBrokerTestClearReported.
  return S().reported[static_cast<size_t>(n)].c_str();
}

void MIVBrokerTestClearReported(void) { S().reported.clear(); }

int32_t MIVBrokerTestContainerRefs(MIVContainerHandle c) {
  ContainerHead* head = LiveContainer(c);
  // -1 marks a handle that resolves to no container, keeping it distinct from a real count.
  return head ? head->refs : -1;
}

int32_t MIVBrokerTestErrorRefs(MIVErrorHandle e) {
  Error* error = miv_broker::FromHandle(e);
  return error ? error->refs : -1;
}

int32_t MIVBrokerTestAtomRefs(MIVStringAtom a) {
  Atom* atom = miv_broker::FromHandle(a);
  return atom ? atom->refs : -1;
}

}  // extern "C"
