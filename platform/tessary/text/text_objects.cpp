/*
 * Keeps one text-layer object and one document stream per layer, made on first request and owned
 * by a single process-wide registry. Each lookup first runs DropStale, so pointers handed out
 * earlier die at the first lookup after the project changes.
 */
#include "platform/tessary/text/text_objects.h"

#include "platform/tessary/host/host_state.h"

namespace tessary::text {

TextObjectRegistry& TextObjects() {
  static TextObjectRegistry registry;
  return registry;
}

void TextObjectRegistry::DropStale() {
  const host::State& s = host::S();
  // The generation catches a new project allocated at the old one's address.
  if (s.project.get() == project_ && s.project_generation == generation_) return;
  layers_.clear();
  streams_.clear();
  project_ = s.project.get();
  generation_ = s.project_generation;
}

ORB_TextLayer* TextObjectRegistry::LayerObject(const model::Layer* layer) {
  DropStale();
  auto& slot = layers_[layer];
  if (!slot) slot = std::make_unique<ORB_TextLayer>(host::LayerHandle(layer));
  return slot.get();
}

ORB_TextDocumentStream* TextObjectRegistry::DocumentStream(const model::Layer* layer) {
  DropStale();
  auto& slot = streams_[layer];
  if (!slot) slot = std::make_unique<ORB_TextDocumentStream>(layer);
  return slot.get();
}

ORB_Stream* TextObjectRegistry::Stream(NVX_Stream stream) {
  DropStale();
  // The handle is only compared, not dereferenced, so an unknown one yields null.
  for (auto& [layer, object] : streams_)
    if (reinterpret_cast<NVX_Stream>(object.get()) == stream) return object.get();
  return nullptr;
}

}  // namespace tessary::text
