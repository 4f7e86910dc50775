// The text-layer and text-document stream objects of the open project, made when first asked
// for and dropped when another project opens.
#pragma once

#include <map>
#include <memory>

#include "platform/tessary/mod_orb_text.h"
#include "platform/tessary/model/project.h"

namespace tessary::text {

class TextObjectRegistry {
 public:
  ORB_TextLayer* LayerObject(const model::Layer* layer);
  ORB_TextDocumentStream* DocumentStream(const model::Layer* layer);
  // The stream object behind a stream handle, or null.
  ORB_Stream* Stream(NVX_Stream stream);

 private:
  void DropStale();
  const model::Project* project_ = nullptr;
  uint64_t generation_ = 0;
  std::map<const model::Layer*, std::unique_ptr<ORB_TextLayer>> layers_;
  std::map<const model::Layer*, std::unique_ptr<ORB_TextDocumentStream>> streams_;
};

TextObjectRegistry& TextObjects();

}  // namespace tessary::text
