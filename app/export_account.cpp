/*
 * Words the account of an export that failed to write a file or was stopped. The functions only
 * build text, but two of them look at the disk first: one reads the movie's header for its frame
 * count, the other asks whether something stands at the movie's path. They must therefore run
 * after the export has let go of its files.
 */
#include "app/export_account.h"

#include <filesystem>
#include <optional>

#include "app/movie_header.h"

namespace tessary::app {
namespace {

std::string Frames(int32_t n) { return std::to_string(n) + (n == 1 ? " frame" : " frames"); }

}  // namespace

std::string FileFailureText(const FileFailure& failure) {
  // Any action other than these two is told as a failed write.
  const std::string verb = failure.action == "create"    ? "cannot create"
                           : failure.action == "replace" ? "cannot put in place"
                                                         : "cannot write";
  return verb + " \"" + failure.path + "\": " + failure.reason;
}

std::string StoppedInFramesText(int32_t at, int32_t of, const std::string& movie) {
  std::string text = "the export was stopped";
  if (at > 0 && of > 0) text += " at frame " + std::to_string(at) + " of " + std::to_string(of);
  // The count comes from the file itself, so it may differ from the place of the stop; without a
  // readable header the text names no number.
  const std::optional<int32_t> held = MovieFrameCount(movie);
  if (held && of > 0) text += ": \"" + movie + "\" holds the first " + std::to_string(*held) + " of the " + Frames(of);
  else if (held) text += ": \"" + movie + "\" holds " + Frames(*held);
  else text += ": \"" + movie + "\" holds the frames exported before the stop";
  return text;
}

std::string StoppedBeforeExportText(const std::string& when) {
  return "the export was stopped " + when + ", before anything was exported: no file was written";
}

std::string StoppedBeforeFramesText(const std::string& movie) {
  std::error_code ec;
  // symlink_status does not follow a link, so a dangling link counts as standing there. The error
  // code keeps a failed look from throwing.
  const bool stood = std::filesystem::exists(std::filesystem::symlink_status(movie, ec));
  return std::string("the export was stopped while the sound was encoded, before the first frame: no movie was "
                     "written") +
         (stood ? ", and \"" + movie + "\" is as it was" : "");
}

}  // namespace tessary::app
