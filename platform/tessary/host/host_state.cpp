/*
 * Holds the host's single state object and the services built on it: messages and warnings, handle
 * lookup, conversion between layer and composition time, and layer visibility. SetProject fills
 * the sets of live objects from the new project, and the Find functions answer only from those
 * sets, so a handle from an earlier project stops resolving once the project is replaced.
 */
#include "platform/tessary/host/host_state.h"

#include <cstdio>
#include <cstring>

#include "platform/tessary/host_control.h"
#include "platform/tessary/mod_z.h"

namespace tessary::host {

State& S() {
  static State state;
  return state;
}

void ShowMessage(const std::string& message) {
  State& s = S();
  s.messages.push_back(message);
  if (s.sink) {
    s.sink(message);
  } else {
    std::fprintf(stderr, "tessary: %s\n", message.c_str());
  }
}

void ShowWarning(const std::string& warning) {
  State& s = S();
  // The insert fails for a text already given, so the repeat reaches neither the list nor the
  // sink. SetProject empties this set, after which the same text is given again.
  if (!s.warned.insert(warning).second) return;
  s.warnings.push_back(warning);
  if (s.warning_sink) {
    s.warning_sink(warning);
  } else {
    std::fprintf(stderr, "tessary: warning: %s\n", warning.c_str());
  }
}

const model::Item* FindItem(QXGP_ItemH item) { return S().items.Find(item); }
const model::Composition* FindComp(QXGP_CompH comp) { return S().comps.Find(comp); }
const model::Layer* FindLayer(QXGP_LayerH layer) { return S().layers.Find(layer); }

void CopyName(const std::string& name, char* out, size_t size) {
  if (!out || size == 0) return;
  // One byte is kept for the terminator. With size 3 and the three-byte name "aé", n starts at 2,
  // where a continuation byte stands, so it steps back to 1 and "a" is copied.
  size_t n = std::min(name.size(), size - 1);
  // Step back over continuation bytes so that no character is cut in half.
  if (n < name.size())
    while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
  std::memcpy(out, name.data(), n);
  out[n] = 0;
}

std::string LayerPlace(const model::Layer& layer) {
  const std::string name = !layer.name.empty() ? layer.name : layer.source ? layer.source->name : std::string();
  return "\"" + name + "\"" + (layer.parent ? " of \"" + layer.parent->item->name + "\"" : "");
}

namespace {

std::string TimeText(const Z_Time& t) {
  // A scale of 1 is left out: 3 over 1 reads "3 s", while 1001 over 30000 reads "1001/30000 s".
  return std::to_string(t.value) + (t.scale == 1 ? "" : "/" + std::to_string(t.scale)) + " s";
}

// The caller of a time conversion sees only QX_ERR_RANGE; the user is told which layer, once per
// layer of a project.
void SayUntimed(const model::Layer& layer, const std::string& when, const std::string& result) {
  // Both conversion directions share this set, so a layer reported for one is not reported again
  // for the other.
  if (!S().untimed_layers.insert(&layer).second) return;
  ShowMessage("The layer " + LayerPlace(layer) + " cannot be timed " + when + ": with its start at " +
              TimeText(layer.start_time) + " its " + result +
              " does not fit the host's 32-bit times. Move the layer's start nearer to the composition's time span.");
}

}  // namespace

QXErr CompToLayerTime(const model::Layer& layer, const Z_Time& comp_time, Z_Time* layer_time) {
  // Layer time is composition time less the layer's start: a start of 2 s puts composition time 5
  // s at layer time 3 s. LayerToCompTime adds the start back.
  const QXErr err = Z_SubTime(&comp_time, &layer.start_time, layer_time);
  if (err == QX_ERR_RANGE) SayUntimed(layer, "at composition time " + TimeText(comp_time), "layer time");
  return err;
}

QXErr LayerToCompTime(const model::Layer& layer, const Z_Time& layer_time, Z_Time* comp_time) {
  const QXErr err = Z_AddTime(&layer_time, &layer.start_time, comp_time);
  if (err == QX_ERR_RANGE) SayUntimed(layer, "at layer time " + TimeText(layer_time), "composition time");
  return err;
}

bool VideoActive(const model::Layer& layer) {
  if (!layer.video || (layer.source && layer.source->kind == model::Item::Kind::kSound)) return false;
  if (!layer.parent) return true;
  // The layer below is the next one in the list, and its track_matte flag decides: if layers[1]
  // has it set, layers[0] reads as off. The last layer has none below it and stays on.
  const auto& layers = layer.parent->layers;
  for (size_t i = 0; i + 1 < layers.size(); ++i)
    if (layers[i].get() == &layer) return !layers[i + 1]->track_matte;
  return true;
}

}  // namespace tessary::host

namespace tessary {

void SetProject(std::unique_ptr<model::Project> project) {
  ForgetArtworkImports();
  host::State& s = host::S();
  s.active = nullptr;
  // The active item and the sets hold plain pointers into the old project, so they are emptied
  // before the assignment to s.project destroys it.
  s.items = {};
  s.comps = {};
  s.layers = {};
  s.effect_keys = {};
  s.untimed_layers.clear();
  s.warned.clear();
  ++s.project_generation;
  s.project = std::move(project);
  // A null project closes the old one and leaves all the sets empty.
  if (!s.project) return;
  for (const auto& item : s.project->items) {
    s.items.Add(item.get());
    if (!item->comp) continue;
    s.comps.Add(item->comp.get());
    for (const auto& layer : item->comp->layers) {
      s.layers.Add(layer.get());
      for (const auto& effect : layer->effects) s.effect_keys.Add(&effect);
    }
  }
}

const model::Project* GetProject() { return host::S().project.get(); }

// An item that is not in the current project makes the active item null, as null itself does.
void SetActiveItem(const model::Item* item) { host::S().active = host::S().items.Find(item); }

void SetMessageSink(MessageSink sink) { host::S().sink = std::move(sink); }
const std::vector<std::string>& Messages() { return host::S().messages; }
void ClearMessages() { host::S().messages.clear(); }

void SetWarningSink(MessageSink sink) { host::S().warning_sink = std::move(sink); }
const std::vector<std::string>& Warnings() { return host::S().warnings; }
void ClearWarnings() { host::S().warnings.clear(); }

}  // namespace tessary
