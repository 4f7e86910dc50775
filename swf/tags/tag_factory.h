#pragma once
#include <cstdint>
#include <memory>

#include "swf/tags/swf_tag.h"

// A new tag of the class and name that the code stands for; unlisted codes give an UndefinedTag
// named "Undefined Tag ID" that keeps the code. A listed code whose class this build lacks raises
// SwfException (kSwfErrorNoTagClass); a code beyond 16 bits raises a field overflow.
std::unique_ptr<SwfTag> TagFactory(uint32_t code);

// The factory's name for a code ("Undefined Tag ID" when unlisted).
const char* TagNameForCode(uint32_t code);
bool IsListedTagCode(uint32_t code);

// A copy of a PlaceObject, PlaceObject2, RemoveObject or RemoveObject2 tag; null for any other.
std::unique_ptr<SwfTag> CopyTag(const SwfTag& tag);
