#pragma once

#include <cstdint>
#include <memory>

#include "swf/tags/swf_exception.h"
#include "swf/tags/swf_tag.h"
#include "swf/tags/tag_factory.h"

// A tag of a known class made by the tag factory. The factory hands out the class that its
// table names for the code; a different class would be a broken table, reported rather than
// used as the wrong type.
template <class T>
std::unique_ptr<T> MakeModelTag(uint32_t code, const void* owner) {
  return SwfGuardAlloc(owner, [&] {
    std::unique_ptr<SwfTag> tag = TagFactory(code);
    T* typed = dynamic_cast<T*>(tag.get());
    if (typed == nullptr) {
      throw SwfException(kSwfErrorNoTagClass, "The tag factory made a tag of another class.",
                         owner);
    }
    tag.release();
    return std::unique_ptr<T>(typed);
  });
}
