#pragma once
// The count in front of a fill, line or morph style list: one byte below 255, otherwise the
// escape byte 255 followed by the count as U16.
#include <cstdint>

class SwfBitWriter;

void WriteStyleCount(SwfBitWriter& writer, uint64_t count, const void* list);
