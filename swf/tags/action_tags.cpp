/*
 * Default constructors look up each tag's name by its code.
 */
#include "swf/tags/action_tags.h"

#include "swf/tags/tag_factory.h"

DoActionTag::DoActionTag() : SwfControlTag(TagNameForCode(12), 12) {}
FrameLabelTag::FrameLabelTag() : SwfControlTag(TagNameForCode(43), 43) {}
