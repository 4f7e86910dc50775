/*
 * Writes the stream to a temporary directory, runs a decoder on it through the shell, and reads
 * back the exit code, error text and raw floats. Both public functions supply a command template
 * to run(), which fills in the file names; decode_mpg123 then filters the messages. A decoder that
 * fails raises nothing here but shows in exit_code and messages.
 */
#include "bitstream_decode.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <cstring>
#include <sys/wait.h>

namespace bitstream_test {

namespace {

namespace fs = std::filesystem;

struct TempDir {
  TempDir() {
    static std::atomic<int> counter{0};
    path = fs::temp_directory_path() /
           ("pelagon_mp3_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    // A directory of this name may remain from an earlier process that had the same id.
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  fs::path path;
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

Decoded run(const std::vector<uint8_t>& mp3, const std::string& command_template) {
  TempDir dir;
  const fs::path in = dir.path / "in.mp3", out = dir.path / "out.f32", err = dir.path / "err.txt";
  {
    // The scope closes the file, so all bytes are written out before the decoder opens it.
    std::ofstream f(in, std::ios::binary);
    f.write(reinterpret_cast<const char*>(mp3.data()), std::streamsize(mp3.size()));
  }
  std::string cmd = command_template;
  for (auto [key, value] : {std::pair{"IN", in.string()}, {"OUT", out.string()}, {"ERR", err.string()}}) {
    // Replaces every occurrence: {IN} becomes the quoted input path.
    for (size_t at; (at = cmd.find(std::string("{") + key + "}")) != std::string::npos;)
      cmd.replace(at, std::string(key).size() + 2, "'" + value + "'");
  }
  Decoded d;
  const int status = std::system(cmd.c_str());
  // -1 stands for a command that did not end by a normal exit.
  d.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  d.messages = slurp(err);
  const std::string raw = slurp(out);
  // Integer division drops a trailing partial float.
  d.samples.resize(raw.size() / sizeof(float));
  if (!d.samples.empty()) std::memcpy(d.samples.data(), raw.data(), d.samples.size() * sizeof(float));
  return d;
}

}  // namespace

Decoded decode_ffmpeg(const std::vector<uint8_t>& mp3, bool crc_check) {
  return run(mp3, std::string("ffmpeg -nostdin -hide_banner -v error ") + (crc_check ? "-err_detect crccheck " : "") +
                      "-f mp3 -i {IN} -f f32le -y {OUT} 2> {ERR}");
}

Decoded decode_mpg123(const std::vector<uint8_t>& mp3) {
  Decoded d = run(mp3, "mpg123 -e f32 -s {IN} > {OUT} 2> {ERR}");
  // Keep only lines that are not mpg123's banner, version, file and progress information.
  std::istringstream lines(d.messages);
  std::string kept, line;
  while (std::getline(lines, line)) {
    const auto has = [&](const char* t) { return line.find(t) != std::string::npos; };
    if (line.empty() || line[0] == '\t' || has("High Performance MPEG") ||
        has("Note: forcing output encoding") || line.rfind("Directory:", 0) == 0 ||
        line.rfind("Playing MPEG stream", 0) == 0 || (line.rfind("MPEG ", 0) == 0 && has(" L III ")) ||
        (line.rfind("[", 0) == 0 && has("Decoding of") && has("finished")))
      continue;
    kept += line + "\n";
  }
  // Setting BITSTREAM_RAW, to any value, returns the messages unfiltered.
  d.messages = std::getenv("BITSTREAM_RAW") ? d.messages : kept;
  return d;
}

}  // namespace bitstream_test
