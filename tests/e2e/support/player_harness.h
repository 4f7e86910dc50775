// The real-player harness: frames of a movie shown by Ruffle in headless Chromium
// (tests/e2e/player/capture.mjs), and pixel comparisons of two frames.
#pragma once

#include <string>
#include <vector>

#include "platform/tessary/render/image.h"

namespace pelagon::testing {

// Installs the harness's packages when missing (tests/e2e/player/setup.sh); false with *why when
// it cannot run here.
bool PlayerHarnessReady(std::string* why);

// Shows each frame (0-based) and reads its screenshot; false with *why (the page's errors too).
bool CaptureFrames(const std::string& movie, const std::string& folder, const std::vector<int>& frames,
                   std::vector<tessary::render::Image>* shots, std::string* why);

// Opens the export report's page (folder/page, beside Plyrix.js and the movie) in the harness's
// browser with Ruffle's page script loaded, waits until the movie plays to frame (0-based) and
// reads the player's screenshot; *element becomes the tag name of the player that took the
// page's markup. False with *why (the page's errors too).
bool PlayReportPage(const std::string& folder, const std::string& page, const std::string& movie, int frame,
                    tessary::render::Image* shot, std::string* element, std::string* why);

struct FrameDifference {
  double mismatched = 1;  // share of pixels with a colour channel off by more than the tolerance
  double psnr = 0;        // over the colour channels, dB (99 for equal frames)
  std::string size_error; // set when the frames differ in size
};
// Colour as shown: both frames are taken as opaque (flattened) pictures.
FrameDifference CompareFrames(const tessary::render::Image& a, const tessary::render::Image& b, int tolerance);

}  // namespace pelagon::testing
