/*
 * Drives the real player through child processes and reads back the PNG files they leave, so a
 * test can measure how far two pictures differ. PlayerHarnessReady comes first, because its setup
 * script provides what the capture scripts run on. CaptureFrames and PlayReportPage then share one
 * pattern: a non-zero exit code becomes *why, otherwise the screenshots are loaded for
 * CompareFrames.
 */
#include "tests/e2e/support/player_harness.h"

#include <cmath>
#include <cstdlib>

#include "tests/app/support/run_program.h"

namespace pelagon::testing {
namespace {

const std::string kPlayerFolder = std::string(PELAGON_SOURCE_DIR) + "/tests/e2e/player";

}  // namespace

bool PlayerHarnessReady(std::string* why) {
  const auto result = tessary::testing::RunProgram("/bin/bash", {kPlayerFolder + "/setup.sh"}, {}, kPlayerFolder);
  if (result.exit_code != 0) *why = "player harness setup failed: " + result.err + result.out;
  return result.exit_code == 0;
}

bool CaptureFrames(const std::string& movie, const std::string& folder, const std::vector<int>& frames,
                   std::vector<tessary::render::Image>* shots, std::string* why) {
  std::vector<std::string> args = {kPlayerFolder + "/capture.mjs", movie, folder};
  for (int f : frames) args.push_back(std::to_string(f));
  const auto result = tessary::testing::RunProgram("/usr/bin/node", args, {}, kPlayerFolder);
  if (result.exit_code != 0) {
    *why = "capture failed (" + std::to_string(result.exit_code) + "): " + result.err;
    return false;
  }
  shots->clear();
  for (int f : frames) {
    tessary::render::Image shot;
    // The file name is an agreement with capture.mjs, which gets the same folder and frame
    // numbers. Shots come back in the order of frames; when a file cannot be read, those loaded
    // before it stay in *shots.
    if (!tessary::render::ReadPng(folder + "/frame-" + std::to_string(f) + ".png", &shot, why)) return false;
    shots->push_back(std::move(shot));
  }
  return true;
}

bool PlayReportPage(const std::string& folder, const std::string& page, const std::string& movie, int frame,
                    tessary::render::Image* shot, std::string* element, std::string* why) {
  const std::string png = folder + "/report-frame-" + std::to_string(frame) + ".png";
  const auto result = tessary::testing::RunProgram(
      "/usr/bin/node", {kPlayerFolder + "/report_page.mjs", folder, page, movie, std::to_string(frame), png}, {},
      kPlayerFolder);
  if (result.exit_code != 0) {
    *why = "report page failed (" + std::to_string(result.exit_code) + "): " + result.err;
    return false;
  }
  const std::string key = "\"element\":\"";
  // The search is textual, so the script has to print the key without a space after the colon. A
  // missing key leaves *element empty and does not fail the call.
  const size_t at = result.out.find(key);
  *element = at == std::string::npos ? "" : result.out.substr(at + key.size(), result.out.find('"', at + key.size()) - at - key.size());
  return tessary::render::ReadPng(png, shot, why);
}

FrameDifference CompareFrames(const tessary::render::Image& a, const tessary::render::Image& b, int tolerance) {
  FrameDifference d;
  // The defaults stay in place here, a mismatched share of 1 and a PSNR of 0, so a test that
  // checks only the share fails too.
  if (a.width != b.width || a.height != b.height) {
    d.size_error = std::to_string(a.width) + "x" + std::to_string(a.height) + " against " + std::to_string(b.width) +
                   "x" + std::to_string(b.height);
    return d;
  }
  double squared = 0;
  size_t off = 0;
  for (int32_t y = 0; y < a.height; ++y) {
    for (int32_t x = 0; x < a.width; ++x) {
      const uint32_t pa = a.Pixel(x, y), pb = b.Pixel(x, y);
      bool differs = false;
      // Shifts 0, 8 and 16 reach the three colour bytes; the top byte, alpha, is left out. A
      // difference equal to the tolerance still passes, and a pixel counts once however many
      // channels differ.
      for (int shift = 0; shift < 24; shift += 8) {
        const int diff = static_cast<int>((pa >> shift) & 0xFF) - static_cast<int>((pb >> shift) & 0xFF);
        squared += static_cast<double>(diff) * diff;
        differs |= std::abs(diff) > tolerance;
      }
      off += differs;
    }
  }
  const double pixels = static_cast<double>(a.width) * a.height;
  d.mismatched = pixels > 0 ? off / pixels : 0;
  const double mse = pixels > 0 ? squared / (pixels * 3) : 0;
  // Equal frames would divide by zero, hence the fixed 99. When every channel is off by 1, mse is
  // 1 and the result about 48.1 dB.
  d.psnr = mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
  return d;
}

}  // namespace pelagon::testing
