/*
 * Judges whether a composition is fit for a command and gives the complaint as text starting with
 * the project file, or an empty text when there is none. One check reads only the name, the other
 * counts whole frames in the work area with the frame length its caller passes in. Neither prints
 * nor touches the disk.
 */
#include "app/comp_checks.h"

#include <cstdio>

#include "app/comp_frames.h"
#include "platform/tessary/mod_z.h"

namespace tessary::app {
namespace {

// The name as the project file would write it, so that a NUL or a control character shows.
std::string Quoted(const std::string& name) {
  std::string out = "\"";
  for (const char c : name) {
    // A plain char may be signed, and then a UTF-8 byte above 0x7F would be negative and pass the
    // test below as a control character.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

std::string UnusableMovieName(const std::string& project_file, const model::Item& comp) {
  const std::string& name = comp.name;
  std::string why;
  if (name.empty()) why = "its name is empty";
  else if (name == "." || name == "..") why = "its name stands for a folder";
  else if (name.find('\0') != std::string::npos) why = "its name holds a NUL character, which no file name can hold";
  else if (name.find('/') != std::string::npos)
    why = "its name holds a slash, which would put the movie in another folder";
  else if (name.find('\\') != std::string::npos)
    why = "its name holds a backslash, which the host takes for a folder's";
  if (why.empty()) return "";
  return project_file + ": the composition " + Quoted(name) + " gives the movie no usable file name (" + why +
         "): name the movie with -o OUT.swf";
}

std::string EmptyWorkArea(const std::string& project_file, const model::Item& comp, const Z_Time& frame_duration) {
  // The composition behind the item must not be null here.
  if (WorkAreaFrames(*comp.comp, frame_duration) != 0) return "";
  char span[96];
  std::snprintf(span, sizeof span, "%.9g s at %.9g frames per second", Z_TimeToSeconds(&comp.comp->work_duration),
                comp.comp->frame_rate);
  return project_file + ": the work area of the composition \"" + comp.name + "\" holds no whole frame (" + span +
         "): there is nothing to export; lengthen the work area";
}

}  // namespace tessary::app
