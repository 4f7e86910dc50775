// Throughput of the rasterising road on a 1920x1080 composition of 10 seconds: per frame the
// host's render, the host's JPEG encoding into a file, and the exporter's own share (reading the
// file back, splitting it, the alpha plane and its compression). Prints frames per second and
// the share of each stage, so that the exporter's overhead is visible.
//   raster-throughput [FRAMES]   (default 300: 10 seconds at 30 frames per second)
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/report_errors.h"
#include "platform/tessary/model/loader.h"
#include "platform/tessary/render/comp_renderer.h"
#include "platform/tessary/render/jpeg_writer.h"
#include "plugin/raster/jpeg_segments.h"

namespace {

using Clock = std::chrono::steady_clock;

// The keys run from time 0 to 10, the whole duration, so the picture changes from frame to frame.
// The mask's four vertices sit at the edge midpoints of the 400-pixel square, and handles of 110,
// 0.55 of the radius 200, make it nearly a circle. The only source as large as the composition has
// opacity 90, which lets pixels fall below full alpha and brings the compression in Run() into the
// measurement.
const char kProject[] = R"({"project": "Bench", "items": [
  {"id": "sky", "type": "solid", "width": 1920, "height": 1080, "color": "#1b3a5c"},
  {"id": "sun", "type": "solid", "width": 400, "height": 400, "color": "#ffcc33"},
  {"id": "band", "type": "solid", "width": 1920, "height": 200, "color": "#2e6b30"},
  {"id": "c", "type": "composition", "name": "C", "width": 1920, "height": 1080, "frame_rate": 30, "duration": 10,
   "layers": [
     {"source": "band", "transform": {"opacity": 70, "position": {"keys": [{"time": 0, "value": [0, 700]}, {"time": 10, "value": [0, 880]}]}}},
     {"source": "sun", "transform": {"anchor": [200, 200], "rotation": {"keys": [{"time": 0, "value": 0}, {"time": 10, "value": 360}]},
      "position": {"keys": [{"time": 0, "value": [300, 300]}, {"time": 10, "value": [1600, 500]}]}},
      "masks": [{"mode": "add", "path": {"vertices": [{"x": 200, "y": 0, "in": [-110, 0], "out": [110, 0]},
        {"x": 400, "y": 200, "in": [0, -110], "out": [0, 110]}, {"x": 200, "y": 400, "in": [110, 0], "out": [-110, 0]},
        {"x": 0, "y": 200, "in": [0, 110], "out": [0, -110]}]}}]},
     {"source": "sky", "transform": {"opacity": 90}}]}]})";

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

static int Run(int argc, char** argv) {
  // atoi gives 0 for text that is not a number, so the test below refuses that along with zero and
  // negative counts, and the divisions by frames at the end are never by zero.
  const int frames = argc > 1 ? std::atoi(argv[1]) : 300;
  if (frames <= 0) {
    std::fprintf(stderr, "usage: raster-throughput [FRAMES]\n");
    return 2;
  }
  auto project = tessary::model::LoadProjectText(kProject, "/tmp/raster-bench.json");
  const tessary::model::Item* comp = project->FindComposition("C");
  // One file serves the whole run: each frame writes it anew and reads it back, and it is removed
  // after the loop.
  const std::string path = (std::filesystem::temp_directory_path() / "raster-bench.jpg").string();
  Clock::duration render{}, encode{}, exporter{};
  size_t bytes = 0;
  tessary::render::RenderLog log;
  for (int i = 0; i < frames; ++i) {
    const Z_Time t{i, 30};
    // Neighbouring stages share a time stamp, so no work between t0 and t3 goes uncounted; the
    // additions after t3 are outside the measurement.
    const auto t0 = Clock::now();
    const tessary::render::Image image = tessary::render::RenderItem(*comp, t, log);
    const auto t1 = Clock::now();
    std::string error;
    if (!tessary::render::WriteJpeg(image, 8, path, &error)) {
      std::fprintf(stderr, "raster-throughput: %s\n", error.c_str());
      return 1;
    }
    const auto t2 = Clock::now();
    // Reading the file back counts as the exporter's time, not the encoder's.
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> jpeg{std::istreambuf_iterator<char>(in), {}};
    pelagon::JpegStreamBlocks blocks;
    if (pelagon::SplitJpegSegments(jpeg.data(), jpeg.size(), blocks) != pelagon::JpegSplitStatus::kOk) return 1;
    std::vector<uint8_t> alpha(static_cast<size_t>(image.width) * image.height);
    bool opaque = true;
    for (int32_t y = 0; y < image.height; ++y)
      for (int32_t x = 0; x < image.width; ++x) {
        // Alpha is the top byte of the 32-bit pixel: 0xE6 there gives 230.
        alpha[static_cast<size_t>(y) * image.width + x] = static_cast<uint8_t>(image.Pixel(x, y) >> 24);
        // A single pixel below 255 clears the flag for the rest of the frame.
        opaque &= alpha[static_cast<size_t>(y) * image.width + x] == 255;
      }
    if (!opaque) {
      // compressBound gives the worst-case length, so one call has enough room. compress2 then
      // replaces size with the length actually used, and that is what is added to bytes. Level 9
      // is zlib's slowest and tightest, which weighs on the exporter's share.
      uLongf size = compressBound(static_cast<uLong>(alpha.size()));
      std::vector<uint8_t> packed(size);
      compress2(packed.data(), &size, alpha.data(), static_cast<uLong>(alpha.size()), 9);
      bytes += size;
    }
    const auto t3 = Clock::now();
    render += t1 - t0;
    encode += t2 - t1;
    exporter += t3 - t2;
    // An opaque frame adds only these JPEG parts; any other has its packed alpha in the sum
    // already.
    bytes += blocks.tables.size() + blocks.image.size();
  }
  std::filesystem::remove(path);
  // The total is the sum of the three stages rather than elapsed time, so the shares below add up
  // to 100 %.
  const double total = Seconds(render + encode + exporter);
  std::printf("rasterise: %d frames of 1920x1080 in %.2f s: %.2f frames per second\n", frames, total, frames / total);
  std::printf("  host render   %5.1f %%\n  JPEG encoding %5.1f %%\n  exporter      %5.1f %% (read back, split, alpha plane)\n",
              100 * Seconds(render) / total, 100 * Seconds(encode) / total, 100 * Seconds(exporter) / total);
  // 3,072,000 bytes over 300 frames print as 10.0 KiB.
  std::printf("  bitmap data %.1f KiB a frame\n", bytes / 1024.0 / frames);
  std::printf("vector frames are not rendered on this road; export-throughput measures whole exports, vector and rasterised\n");
  return 0;
}

int main(int argc, char** argv) {
  // Run's own codes pass through: 2 for a bad frame count, 1 for a frame that could not be written
  // or split, 0 after the report.
  return RunReportingErrors("raster-throughput", [&] { return Run(argc, argv); });
}
