/*
 * Steps the tag state from new to in use to ready; a second CreateTags drops it back to new.
 */
#include "swf/model/definition.h"

void SwfDefinition::Use() {
  if (mTagState == kStateNew) mTagState = kStateInUse;
}

void SwfDefinition::CreateTags() {
  mTagState = (mTagState == kStateInUse) ? kStateReady : kStateNew;
}
