/*
 * Has a node script play the movie and write its recording as JSON to json_out, then loads that
 * file into a PlayerSound. A failed run and an unreadable recording both end as false with *why.
 */
#include "tests/e2e/support/sound_capture.h"

#include <nlohmann/json.hpp>

#include "tests/app/support/run_program.h"

namespace pelagon::testing {

bool CapturePlayerSound(const std::string& movie, const std::string& json_out, PlayerSound* sound, std::string* why) {
  const std::string folder = std::string(PELAGON_SOURCE_DIR) + "/tests/e2e/player";
  const auto result = tessary::testing::RunProgram("/usr/bin/node", {folder + "/sound_capture.mjs", movie, json_out}, {}, folder);
  if (result.exit_code != 0) {
    *why = "sound capture failed (" + std::to_string(result.exit_code) + "): " + result.err;
    return false;
  }
  try {
    // A missing key or a wrong type throws in at() or get(), so it ends in the catch below; fields
    // read before that keep their new values.
    const nlohmann::json j = nlohmann::json::parse(tessary::testing::ReadFile(json_out));
    sound->rate = j.at("rate").get<double>();
    sound->start = j.at("start").get<double>();
    sound->left = j.at("left").get<std::vector<float>>();
    sound->frames.clear();
    // JSON object keys are strings, so each frame index is converted back to a number.
    for (const auto& [key, time] : j.at("frames").items()) sound->frames[std::stoi(key)] = time.get<double>();
  } catch (const std::exception& e) {
    *why = std::string("the recording cannot be read: ") + e.what();
    return false;
  }
  return true;
}

}  // namespace pelagon::testing
