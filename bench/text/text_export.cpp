// Time of exporting one frame of a long text layer through the plug-in, as `tessary export` runs
// it, against the number of characters: the exporter asks the host for every character's outlines
// and for the layer's grid once a frame, so the time per character stays flat only while the host
// lays the layer out once per frame and the exporter finds each character in the grid at once.
//   text-export [CHARACTERS...]   (default 500 1000 2000 4000)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/export_run.h"
#include "platform/tessary/host_control.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Lines of 79 letters and blanks and a line end, cut to the number of characters.
std::string Text(int characters) {
  std::string text;
  for (int i = 0; i < characters; ++i) text += i % 80 == 79 ? "\\n" : std::string(1, i % 7 == 6 ? ' ' : 'a' + i % 26);
  return text;
}

std::string Project(int characters) {
  return R"({"project": "Bench", "items": [
  {"id": "c", "type": "composition", "name": "C", "width": 1920, "height": 1080, "frame_rate": 30,
   "duration": "1/30", "layers": [
     {"type": "text", "transform": {"position": [20, 40]},
      "text": {"text": ")" + Text(characters) + R"(", "size": 20, "stroke_width": 1}}]}]})";
}

// One export of one frame; its seconds, or a negative number when it failed (its messages are on
// stderr).
double Measure(const fs::path& dir, int characters, const char* program) {
  const std::string name = "text-" + std::to_string(characters);
  const std::string project = (dir / (name + ".json")).string();
  std::ofstream(project) << Project(characters);
  tessary::app::ExportOptions options;
  options.project = project;
  options.output = (dir / (name + ".swf")).string();
  options.prefs = (dir / "prefs.ini").string();
  options.quiet = true;
  options.audio = false;
  const auto start = Clock::now();
  const int status = tessary::app::RunExport(options, program);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (status != tessary::app::kExitOk) {
    std::fprintf(stderr, "text-export: the export of %d characters failed (exit %d)\n", characters, status);
    return -1;
  }
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i) {
    char* end = nullptr;
    const long n = std::strtol(argv[i], &end, 10);
    if (!end || *end || n < 1 || n > 100000) {
      std::fprintf(stderr, "usage: text-export [CHARACTERS...]   (1 to 100000 each)\n");
      return 2;
    }
    counts.push_back(static_cast<int>(n));
  }
  if (counts.empty()) counts = {500, 1000, 2000, 4000};
  char pattern[] = "/tmp/text-export-XXXXXX";
  if (!mkdtemp(pattern)) {
    std::perror("text-export: mkdtemp");
    return 1;
  }
  const fs::path dir = pattern;
  tessary::SetMessageSink([](const std::string& message) { std::fprintf(stderr, "tessary: %s\n", message.c_str()); });
  bool ok = true;
  std::printf("characters  seconds per frame  milliseconds per character\n");
  for (int n : counts) {
    const double seconds = Measure(dir, n, argv[0]);
    if (seconds < 0) {
      ok = false;
      break;
    }
    std::printf("%10d  %17.3f  %26.3f\n", n, seconds, 1000 * seconds / n);
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return ok ? 0 : 1;
}
