/*
 * Holds the state shared by all tags; the control and definition bases add just their kind. Name
 * and kind are stored as bare pointers, which copies share, so the text must outlive every tag
 * using it.
 */
#include "swf/tags/swf_tag.h"

SwfTag::SwfTag() = default;

SwfTag::SwfTag(const char* name, uint16_t code) : code_(code), name_(name) {}

SwfTag::SwfTag(const SwfTag& o)
    : SwfSerializeable(o),
      kind_(o.kind_),
      bodyPosition_(o.bodyPosition_),
      code_(o.code_),
      name_(o.name_),
      bodyLength_(o.bodyLength_) {}

SwfControlTag::SwfControlTag(const char* name, uint16_t code) : SwfTag(name, code) { SetKind("Control"); }

SwfDefinitionTag::SwfDefinitionTag(const char* name, uint16_t code) : SwfTag(name, code) {
    SetKind("Definition");
}
