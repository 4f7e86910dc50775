// Throughput of whole exports through the plug-in, as `tessary export` runs them, on a 1920x1080
// composition: once as vectors (solids, a masked solid, semi-transparent PNG footage), once with a
// 3-D layer over all of it and Rasterize chosen, so that every frame is rendered by the host and
// stored as a JPEG bitmap. Prints frames per second and the shares of the host's rendering and
// JPEG encoding (timed inside the host), so that what remains, the exporter's own work, shows.
//   export-throughput [SECONDS]   (default 10; the composition runs at 30 frames per second)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/report_errors.h"
#include "app/export_run.h"
#include "platform/tessary/host_control.h"
#include "platform/tessary/render/image.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// 480x270 footage: a colour ramp whose alpha falls from opaque at the left to a quarter at the right.
bool WriteFootage(const std::string& path) {
  tessary::render::Image image;
  image.width = 480;
  image.height = 270;
  image.stride = image.width * 4;
  image.pixels.resize(static_cast<size_t>(image.stride) * image.height);
  for (int32_t y = 0; y < image.height; ++y)
    for (int32_t x = 0; x < image.width; ++x) {
      const uint32_t a = 255 - 191 * static_cast<uint32_t>(x) / (image.width - 1);
      const uint32_t r = 255 * static_cast<uint32_t>(x) / (image.width - 1), g = 255 * static_cast<uint32_t>(y) / (image.height - 1), b = 160;
      // Premultiplied, as the renderer's images are.
      const uint32_t word = a << 24 | (r * a / 255) << 16 | (g * a / 255) << 8 | (b * a / 255);
      std::memcpy(image.pixels.data() + static_cast<size_t>(y) * image.stride + x * 4, &word, 4);
    }
  std::string error;
  if (!tessary::render::WritePng(image, path, &error)) {
    std::fprintf(stderr, "export-throughput: %s\n", error.c_str());
    return false;
  }
  return true;
}

std::string Project(double seconds, bool three_d) {
  const std::string end = std::to_string(seconds);
  std::string layers = R"(
     {"name": "Logo", "source": "logo", "transform": {"position": {"keys": [{"time": 0, "value": [200, 150]},
      {"time": )" + end + R"(, "value": [1500, 800]}]}}},
     {"name": "Band", "source": "band", "transform": {"opacity": {"keys": [{"time": 0, "value": 100},
      {"time": )" + end + R"(, "value": 30}]}, "position": {"keys": [{"time": 0, "value": [0, 700]},
      {"time": )" + end + R"(, "value": [0, 880]}]}}},
     {"name": "Sun", "source": "sun", "transform": {"anchor": [200, 200], "rotation": {"keys": [{"time": 0, "value": 0},
      {"time": )" + end + R"(, "value": 360}]}, "position": {"keys": [{"time": 0, "value": [300, 300]},
      {"time": )" + end + R"(, "value": [1600, 500]}]}},
      "masks": [{"name": "Disc", "mode": "add", "path": {"closed": true, "vertices": [[200, 0], [400, 200], [200, 400], [0, 200]]}}]},
     {"name": "Sky", "source": "sky"})";
  if (three_d) layers = R"({"name": "Tilted", "source": "chip", "3d": true},)" + layers;
  return R"({"project": "Bench", "items": [
  {"id": "sky", "type": "solid", "width": 1920, "height": 1080, "color": "#1b3a5c"},
  {"id": "sun", "type": "solid", "width": 400, "height": 400, "color": "#ffcc33"},
  {"id": "band", "type": "solid", "width": 1920, "height": 200, "color": "#2e6b30"},
  {"id": "chip", "type": "solid", "width": 64, "height": 64, "color": "#c03030"},
  {"id": "logo", "type": "image", "file": "logo.png"},
  {"id": "c", "type": "composition", "name": "C", "width": 1920, "height": 1080, "frame_rate": 30,
   "duration": )" + end + R"(, "layers": [)" + layers + "]}]}";
}

// One export; false when it failed (its messages are on stderr).
bool Measure(const char* mode, const fs::path& dir, double seconds, bool rasterize, const char* program) {
  const std::string project = (dir / (std::string(mode) + ".json")).string();
  std::ofstream(project) << Project(seconds, rasterize);
  tessary::app::ExportOptions options;
  options.project = project;
  options.output = (dir / (std::string(mode) + ".swf")).string();
  options.prefs = (dir / "prefs.ini").string();
  options.quiet = true;
  options.ignore_unsupported = false;  // Rasterize
  options.audio = false;
  options.jpeg_quality = 8;
  tessary::ClearHostWork();
  const auto start = Clock::now();
  const int status = tessary::app::RunExport(options, program);
  const double total = std::chrono::duration<double>(Clock::now() - start).count();
  if (status != tessary::app::kExitOk) {
    std::fprintf(stderr, "export-throughput: the %s export failed (exit %d)\n", mode, status);
    return false;
  }
  const tessary::HostWorkTimes host = tessary::HostWork();
  const double frames = seconds * 30;
  std::error_code ec;
  const auto size = fs::file_size(options.output, ec);
  std::printf("%s: %.0f frames of 1920x1080 in %.2f s: %.2f frames per second, %.1f KiB a frame\n", mode, frames,
              total, frames / total, ec ? 0.0 : static_cast<double>(size) / 1024.0 / frames);
  std::printf("  host render    %5.1f %% (%lld renders)\n", 100 * host.render_seconds / total,
              static_cast<long long>(host.renders));
  std::printf("  JPEG encoding  %5.1f %% (%lld files)\n", 100 * host.jpeg_seconds / total,
              static_cast<long long>(host.jpeg_frames));
  std::printf("  exporter       %5.1f %% (everything else: start-up, checks, shapes, read back, split, alpha, writing)\n",
              100 * (total - host.render_seconds - host.jpeg_seconds) / total);
  return true;
}

}  // namespace

static int Run(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  if (argc > 2 || !(seconds > 0 && seconds <= 600)) {
    std::fprintf(stderr, "usage: export-throughput [SECONDS]   (0 < SECONDS <= 600)\n");
    return 2;
  }
  char pattern[] = "/tmp/export-throughput-XXXXXX";
  if (!mkdtemp(pattern)) {
    std::perror("export-throughput: mkdtemp");
    return 1;
  }
  const fs::path dir = pattern;
  // Removed also when an export throws.
  struct RemovedAtEnd {
    fs::path dir;
    ~RemovedAtEnd() {
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  } removed{dir};
  tessary::SetMessageSink([](const std::string& message) { std::fprintf(stderr, "tessary: %s\n", message.c_str()); });
  bool ok = WriteFootage((dir / "logo.png").string());
  ok = ok && Measure("vector", dir, seconds, false, argv[0]);
  ok = ok && Measure("rasterize", dir, seconds, true, argv[0]);
  return ok ? 0 : 1;
}

int main(int argc, char** argv) {
  return RunReportingErrors("export-throughput", [&] { return Run(argc, argv); });
}
