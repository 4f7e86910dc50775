#pragma once
// A stand-in Layer III core for the front end's tests, installed through the core link. It keeps
// every sample it is given, emits one numbered "frame" per frame of granules, holds a queue of
// frames back as the real core's look-ahead does, and hands them over in its drain.
#include <cstdint>
#include <vector>

#include "mp3/front/core_link.h"

namespace mp3::test {

struct FakeCoreControl {
  bool fail_open = false;
  bool fail_version = false;
  int32_t queue_length = 3;     // frames held back until the drain
  int32_t frame_bytes = 100;
  int32_t delay = 1201;
  int32_t drain_silent_calls = 2;  // empty drain calls before the queue starts to empty
  // Observations
  int32_t opens = 0, closes = 0;
  CoreSettings settings{};
  std::vector<float> samples;   // every sample given, in order
  int32_t frames_emitted = 0;
};

FakeCoreControl& fake_core();
// Installs the fake with a fresh control record.
void fake_core_install();

// The numbered frames a sink received, parsed back: each frame is frame_bytes bytes whose first
// four hold its number.
std::vector<int32_t> fake_core_frame_numbers(const std::vector<uint8_t>& bytes, int32_t frame_bytes);

}  // namespace mp3::test
