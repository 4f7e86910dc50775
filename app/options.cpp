/*
 * Reads the command line from left to right into a Command, which says what to run and with which
 * options. The first word picks the command; render hands the rest of its words to its own parser,
 * while export is read here in one loop. The first mistake ends the reading with a UsageError
 * whose text is meant for the user. Export settings that mirror dialog controls stay unset unless
 * given, so that "not given" differs from "off".
 */
#include "app/options.h"

#include <cstdlib>

namespace tessary::app {
namespace {

// Reads a decimal number within low and high, both included, or throws with the option's name in
// the message.
int ParseInt(const std::string& option, const std::string& text, int low, int high) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // Text left after the digits is refused, so "5x" fails at the x. A number too large for a long
  // comes back from strtol as its limit, which the range test then refuses.
  if (text.empty() || *end || v < low || v > high)
    throw UsageError(option + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                     ", not \"" + text + "\"");
  return static_cast<int>(v);
}

}  // namespace

// Nothing ties this text to the parser: an option added to the loop below must be added here by
// hand, as must a changed range or default.
const char* HelpText() {
  return "Usage: tessary export PROJECT.json [--comp NAME] [-o OUT.swf] [options]\n"
         "       tessary render PROJECT.json [--comp NAME] --frame N -o FRAME.png\n"
         "       tessary --help\n"
         "\n"
         "Loads the project, starts the exporter plug-in as Tessary does, makes the composition active,\n"
         "answers the save dialog and the options dialog from the command line, and runs the export.\n"
         "\n"
         "  --comp NAME            the composition to export (default: the first one)\n"
         "  -o, --output OUT.swf   the file to write (default: the composition's name plus .swf,\n"
         "                         in the current folder); missing folders are created\n"
         "  --plugin PATH          the plug-in (default: ../lib/libpelagon.so beside this program)\n"
         "  --prefs FILE           the preferences file (default: $XDG_CONFIG_HOME/tessary/preferences.ini,\n"
         "                         else ~/.config/tessary/preferences.ini)\n"
         "  --quiet                no progress display\n"
         "\n"
         "Options dialog (an option not given leaves the control as the stored settings put it):\n"
         "  --unsupported rasterize|ignore   what to do with features SWF cannot express\n"
         "  --jpeg-quality 0..10             quality of JPEG bitmaps\n"
         "  --audio, --no-audio              export the composition's sound or not\n"
         "  --sample-rate 11025|22050|44100  sound sample rate\n"
         "  --channels mono|stereo           sound channels\n"
         "  --bit-rate auto|N                MP3 bit rate: Auto, or N Kbps as the dialog offers it\n"
         "  --loop, --no-loop                loop the movie or stop at its last frame\n"
         "  --prevent-import                 mark the movie as protected from import\n"
         "  --object-names                   layer names become object names\n"
         "  --web-links                      layer markers become frame labels and web links\n"
         "  --flatten                        flatten Drafton artwork\n"
         "  --cancel                         press Cancel in the options dialog\n"
         "\n"
         "render: the host's own render of frame N (from 0) of the composition, over its background\n"
         "colour, as a PNG file; what the renderer draws only approximately is said on stderr.\n"
         "\n"
         "Exit status: 0 success, 1 the export failed, 2 bad usage or a bad project file,\n"
         "3 cancelled by the user. Ctrl-C during an export stops it as the Stop button does.\n";
}

Command ParseCommandLine(const std::vector<std::string>& args) {
  Command cmd;
  if (args.empty()) throw UsageError("no command given (try tessary --help)");
  // A fresh Command already has the kind kHelp, so it can go back untouched.
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") return cmd;
  if (args[0] == "render") {
    cmd.kind = Command::kRender;
    // The word "render" itself is left out of what the other parser gets.
    cmd.render = ParseRenderArguments(std::vector<std::string>(args.begin() + 1, args.end()));
    return cmd;
  }
  if (args[0] != "export") throw UsageError("unknown command \"" + args[0] + "\" (try tessary --help)");
  cmd.kind = Command::kExport;
  ExportOptions& o = cmd.options;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the option's value and moves i on to it, so the loop does not
    // read it again as an option. The value is taken whatever it looks like: "-o --quiet" names a
    // file "--quiet". The returned reference points into args and stays good, as args does not
    // change.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
      return args[++i];
    };
    // Help wins over all that follows it and over a missing project, but a mistake earlier on the
    // line has already thrown.
    if (a == "--help" || a == "-h") {
      cmd.kind = Command::kHelp;
      return cmd;
    } else if (a == "--comp") {
      o.comp = value();
      if (o.comp.empty()) throw UsageError("--comp needs a composition name");
    } else if (a == "-o" || a == "--output") {
      o.output = value();
      if (o.output.empty()) throw UsageError(a + " needs a file name");
    } else if (a == "--plugin") {
      o.plugin = value();
    } else if (a == "--prefs") {
      o.prefs = value();
    } else if (a == "--quiet") {
      o.quiet = true;
    } else if (a == "--cancel") {
      o.cancel = true;
    } else if (a == "--unsupported") {
      const std::string& v = value();
      if (v != "rasterize" && v != "ignore") throw UsageError("--unsupported takes rasterize or ignore, not \"" + v + "\"");
      // Setting the optional even for rasterize is what makes the dialog step happen.
      o.ignore_unsupported = v == "ignore";
    } else if (a == "--jpeg-quality") {
      o.jpeg_quality = ParseInt(a, value(), 0, 10);
    } else if (a == "--audio" || a == "--no-audio") {
      // One field serves both spellings, so the later of the two on the line wins.
      o.audio = a == "--audio";
    } else if (a == "--sample-rate") {
      const std::string& v = value();
      if (v != "11025" && v != "22050" && v != "44100")
        throw UsageError("--sample-rate takes 11025, 22050 or 44100, not \"" + v + "\"");
      // The text is one of the three rates by now, so atoi cannot fail.
      o.sample_rate = std::atoi(v.c_str());
    } else if (a == "--channels") {
      const std::string& v = value();
      if (v != "mono" && v != "stereo") throw UsageError("--channels takes mono or stereo, not \"" + v + "\"");
      o.stereo = v == "stereo";
    } else if (a == "--bit-rate") {
      const std::string& v = value();
      // 0 is kept for Auto, which is why a typed number must be at least 1. Whether the dialog
      // offers the rate is not checked here.
      o.bit_rate_kbps = v == "auto" ? 0 : ParseInt(a, v, 1, 100000);
    } else if (a == "--loop" || a == "--no-loop") {
      o.loop = a == "--loop";
    } else if (a == "--prevent-import") {
      o.prevent_import = true;
    } else if (a == "--object-names") {
      o.object_names = true;
    } else if (a == "--web-links") {
      o.web_links = true;
    } else if (a == "--flatten") {
      o.flatten = true;
    } else if (!a.empty() && a[0] == '-') {
      // Comes after all the known options, so whatever still begins with a dash is unknown, a lone
      // "-" included.
      throw UsageError("unknown option \"" + a + "\" (try tessary --help)");
    } else if (o.project.empty()) {
      // The project may stand anywhere among the options; the first bare word is taken as it.
      o.project = a;
    } else {
      throw UsageError("more than one project file given (\"" + o.project + "\" and \"" + a + "\")");
    }
  }
  // Can only be told after the loop, since the project may be the last word. An empty argument in
  // its place ends here too.
  if (o.project.empty()) throw UsageError("no project file given (tessary export PROJECT.json ...)");
  return cmd;
}

}  // namespace tessary::app
