/*
 * Turns the words after "render" into options and renders one frame of a composition to a PNG
 * file. The parser throws UsageError on bad input. RunRender then loads the project, finds the
 * composition and checks its timing, so that a bad request ends with kExitUsage before anything is
 * rendered. Frame number and frame duration together give the time handed to the renderer, and the
 * image is flattened just before writing. RunRender expects options that passed the parser: it
 * doesn't test again for a negative frame or an empty output name.
 */
#include "app/render_run.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/comp_checks.h"
#include "app/comp_frames.h"
#include "app/export_run.h"
#include "app/options.h"
#include "platform/tessary/mod_z.h"
#include "platform/tessary/model/loader.h"
#include "platform/tessary/render/comp_renderer.h"

namespace tessary::app {

RenderOptions ParseRenderArguments(const std::vector<std::string>& args) {
  RenderOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the word after the option and moves i onto it, so the loop's own ++i then steps past
    // both. The word is taken even if it begins with a dash: "--frame -o" reads "-o" as the number
    // and fails there.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
      return args[++i];
    };
    if (a == "--comp") {
      o.comp = value();
      if (o.comp.empty()) throw UsageError("--comp needs a composition name");
    } else if (a == "--frame") {
      const std::string& v = value();
      char* end = nullptr;
      const long n = std::strtol(v.c_str(), &end, 10);
      // strtol gives 0 for an empty string and leaves *end at the terminator, so without v.empty()
      // it would pass as frame 0. *end refuses trailing text such as "12x". The upper bound also
      // catches the value strtol returns on overflow and keeps the cast to int32_t lossless.
      if (v.empty() || *end || n < 0 || n > 1000000) throw UsageError("--frame takes a frame number from 0, not \"" + v + "\"");
      o.frame = static_cast<int32_t>(n);
    } else if (a == "-o" || a == "--output") {
      o.output = value();
      if (o.output.empty()) throw UsageError(a + " needs a file name");
    } else if (!a.empty() && a[0] == '-') {
      throw UsageError("unknown option \"" + a + "\" for render (try tessary --help)");
    } else if (o.project.empty()) {
      o.project = a;
    } else {
      throw UsageError("more than one project file given (\"" + o.project + "\" and \"" + a + "\")");
    }
  }
  // Checked after the loop, so options and project may come in any order.
  if (o.project.empty()) throw UsageError("no project file given (tessary render PROJECT.json --frame N -o frame.png)");
  // Only the default of -1 can be negative here, since the loop refuses negative numbers; it means
  // that --frame was not given.
  if (o.frame < 0) throw UsageError("render needs --frame N");
  if (o.output.empty()) throw UsageError("render needs -o frame.png");
  return o;
}

int RunRender(const RenderOptions& options) {
  std::unique_ptr<model::Project> project;
  try {
    // Only the loading stands inside the try; an exception from a later step goes on to the
    // caller.
    project = model::LoadProjectFile(options.project);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tessary: %s\n", e.what());
    return kExitUsage;
  }
  const model::Item* item = project->FindComposition(options.comp);
  if (!item) {
    std::fprintf(stderr, "tessary: no composition \"%s\" in %s\n", options.comp.c_str(), options.project.c_str());
    return kExitUsage;
  }
  const std::optional<Z_Time> frame = FrameDuration(*item->comp);
  if (!frame) {
    std::fprintf(stderr, "tessary: the composition's frame rate is not usable\n");
    return kExitUsage;
  }
  const Z_Time frame_duration = *frame;
  // The same composition is refused by an export: a render must not pass it as good.
  if (const std::string unfit = EmptyWorkArea(options.project, *item, frame_duration); !unfit.empty()) {
    std::fprintf(stderr, "tessary: %s\n", unfit.c_str());
    return kExitUsage;
  }
  const int32_t frames = CompositionFrames(*item->comp, frame_duration);
  if (options.frame >= frames) {
    // With no frames even frame 0 is refused, and the other message would name the range "0 to
    // -1".
    if (frames == 0)
      std::fprintf(stderr, "tessary: the composition \"%s\" has no frame to render\n", item->name.c_str());
    else
      std::fprintf(stderr, "tessary: frame %d lies past the last frame of the composition \"%s\" (frames 0 to %d)\n",
                   options.frame, item->name.c_str(), frames - 1);
    return kExitUsage;
  }
  // Multiplied in 64 bits because the product can exceed int32_t: a duration value of 3000 at
  // frame 1000000 gives 3000000000, above 2147483647.
  const int64_t value = static_cast<int64_t>(frame_duration.value) * options.frame;
  if (value > INT32_MAX) {
    std::fprintf(stderr, "tessary: frame %d lies beyond what the host can time\n", options.frame);
    return kExitUsage;
  }
  // The scale stays that of the frame duration, so no rounding occurs: 1001/30000 at frame 10
  // gives 10010/30000.
  const Z_Time time{static_cast<int32_t>(value), frame_duration.scale};
  render::RenderLog log;
  const render::Image image = render::RenderItem(*item, time, log);
  // Printed before the test below, so that the reason is on stderr when the command ends without a
  // file.
  for (const std::string& line : log.Lines()) std::fprintf(stderr, "tessary: render: %s\n", line.c_str());
  // The host has said which layer it cannot time; the frame without it is not the frame made.
  if (log.HasUntimedLayers()) return kExitUsage;
  const model::Color& bg = item->comp->background;
  std::string error;
  if (!render::WritePng(render::FlattenOver(image, bg.red, bg.green, bg.blue), options.output, &error)) {
    std::fprintf(stderr, "tessary: %s\n", error.c_str());
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace tessary::app
