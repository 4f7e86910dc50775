// The stand-in's process-wide state and the checks that turn plug-in handles back into model
// objects. Everything runs on the host's one thread.
#pragma once

#include <set>
#include <string>
#include <unordered_set>

#include "platform/tessary/gp_suites.h"
#include "platform/tessary/host_control.h"
#include "platform/tessary/model/project.h"

namespace tessary::host {

// Objects handed out to plug-ins by address, remembered so that a stale or foreign pointer is
// refused instead of followed.
template <class T>
class LiveSet {
 public:
  T* Add(T* object) {
    live_.insert(object);
    return object;
  }
  T* Find(const void* handle) const {
    return handle && live_.count(static_cast<const T*>(handle)) ? const_cast<T*>(static_cast<const T*>(handle)) : nullptr;
  }
  bool Remove(const void* handle) { return live_.erase(static_cast<const T*>(handle)) > 0; }
  int size() const { return static_cast<int>(live_.size()); }

 private:
  std::unordered_set<const T*> live_;
};

struct State {
  std::unique_ptr<model::Project> project;
  const model::Item* active = nullptr;
  LiveSet<const model::Item> items;
  LiveSet<const model::Composition> comps;
  LiveSet<const model::Layer> layers;
  LiveSet<const model::Effect> effect_keys;
  uint64_t project_generation = 0;   // counts SetProject calls: objects of an old project are stale
  MessageSink sink;
  std::vector<std::string> messages;
  std::unordered_set<const model::Layer*> untimed_layers;  // told once each that their times do not fit
  MessageSink warning_sink;
  std::vector<std::string> warnings;
  std::set<std::string> warned;      // warnings given for the project, each given once
};

State& S();

void ShowMessage(const std::string& message);
// Gives a warning unless it was given for the project already.
void ShowWarning(const std::string& warning);

const model::Item* FindItem(QXGP_ItemH item);
const model::Composition* FindComp(QXGP_CompH comp);
const model::Layer* FindLayer(QXGP_LayerH layer);

inline QXGP_ItemH ItemHandle(const model::Item* item) {
  return reinterpret_cast<QXGP_ItemH>(const_cast<model::Item*>(item));
}
inline QXGP_CompH CompHandle(const model::Composition* comp) {
  return reinterpret_cast<QXGP_CompH>(const_cast<model::Composition*>(comp));
}
inline QXGP_LayerH LayerHandle(const model::Layer* layer) {
  return reinterpret_cast<QXGP_LayerH>(const_cast<model::Layer*>(layer));
}

// Copies a name into a fixed buffer of size bytes, cut at a UTF-8 character boundary.
void CopyName(const std::string& name, char* out, size_t size);

// A layer as the host names it to the user: "Logo" of "Main" (a layer without a name of its own
// by its source's name).
std::string LayerPlace(const model::Layer& layer);

// Layer time of a composition time, exactly. QX_ERR_RANGE when it does not fit; the host then says
// which layer and time, once per layer of a project, as the caller sees only the code.
QXErr CompToLayerTime(const model::Layer& layer, const Z_Time& comp_time, Z_Time* layer_time);
// Composition time of a layer time, the same way.
QXErr LayerToCompTime(const model::Layer& layer, const Z_Time& layer_time, Z_Time* comp_time);

// The layer's video switch as the host shows it. A layer of sound footage has no picture, so it
// has no video switch and reads as off; a layer used as the track matte of the layer below it is
// switched off by the host (it shows only through that layer), whatever the project file says.
bool VideoActive(const model::Layer& layer);

}  // namespace tessary::host
