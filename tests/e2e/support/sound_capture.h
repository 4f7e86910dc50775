// The real player's audio output for a movie (tests/e2e/player/sound_capture.mjs): channel 0 at
// the audio context's rate, and the audio clock's time at which each frame was shown.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace pelagon::testing {

struct PlayerSound {
  double rate = 0;
  double start = 0;               // audio time of left[0], seconds
  std::vector<float> left;
  std::map<int, double> frames;   // frame index -> audio time when it was shown
};

// false with *why (the page's errors too) when the movie could not be played and recorded.
bool CapturePlayerSound(const std::string& movie, const std::string& json_out, PlayerSound* sound, std::string* why);

}  // namespace pelagon::testing
