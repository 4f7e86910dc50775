/*
 * Finds out what a media file is by reading only its headers, without decoding pictures or
 * samples. Images are told apart by their first bytes, not by their extension, then measured by a
 * PNG or JPEG reader and held to the size limits; sounds are opened through libsndfile and held to
 * limits on channels and rate. Failures are runtime_errors, and most of their texts are phrases
 * meant to follow a quoted path, so the caller supplies the file name and the place.
 */
#include "platform/tessary/model/media_probe.h"

#include <sndfile.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "platform/tessary/gp_suites.h"

namespace tessary::model {
namespace {

// Each byte is widened before the shift: as a plain int, a first byte of 0x80 or more would be
// shifted into the sign bit. The bytes 00 00 03 20 give 800.
uint32_t BigEndian32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// Expects the first 24 bytes of the file, with the signature already matched. The length test
// comes first because the reads below go up to byte 23.
ImageInfo PngSize(const std::vector<unsigned char>& head) {
  // Signature (8), IHDR length (4), "IHDR" (4), width (4), height (4).
  if (head.size() < 24 || std::string(head.begin() + 12, head.begin() + 16) != "IHDR")
    throw std::runtime_error("a PNG file without its header chunk");
  ImageInfo info{QXGP_FileType_PNG, static_cast<int32_t>(BigEndian32(&head[16])),
                 static_cast<int32_t>(BigEndian32(&head[20]))};
  // A value above 0x7FFFFFFF does not fit the signed fields filled above, so the raw values are
  // tested before info is returned.
  if (BigEndian32(&head[16]) > 0x7FFFFFFFu || BigEndian32(&head[20]) > 0x7FFFFFFFu)
    throw std::runtime_error("a PNG file with an impossible size");
  return info;
}

// Walks the marker segments to the first frame header as the decoder (libjpeg) does: after a
// segment, bytes up to the next 0xFF are skipped, fill bytes 0xFF are swallowed, and 0xFF 0x00 is
// no marker; so the size read here is the one the decoder will read.
ImageInfo JpegSize(std::ifstream& in) {
  // Starts after the two bytes FF D8 that ProbeImage has matched.
  in.seekg(2);
  for (;;) {
    int byte = in.get();
    while (in && byte != 0xFF) byte = in.get();  // not a marker: skipped
    while (byte == 0xFF) byte = in.get();        // fill bytes before a marker
    // Reached with a failed stream at the end of the file, which is how a file without a frame
    // header leaves the loop.
    if (!in) break;
    const int marker = byte;
    if (marker == 0x00) continue;  // a stuffed zero, no marker
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    unsigned char len_bytes[2];
    if (!in.read(reinterpret_cast<char*>(len_bytes), 2)) break;
    // The length counts its own two bytes, so less than 2 is malformed; a length of 16 leaves 14
    // bytes to skip.
    const int length = len_bytes[0] << 8 | len_bytes[1];
    if (length < 2) break;
    // C4, C8 and CC lie inside the range of frame markers but do not start a frame.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      unsigned char sof[5];
      if (!in.read(reinterpret_cast<char*>(sof), 5)) break;
      // The bytes are precision, height, width, with height first: 08 02 58 03 20 is 800 wide and
      // 600 high.
      return {QXGP_FileType_JPEG, sof[3] << 8 | sof[4], sof[1] << 8 | sof[2]};
    }
    if (marker == 0xDA || marker == 0xD9) break;  // image data before any frame header
    in.seekg(length - 2, std::ios::cur);
  }
  throw std::runtime_error("a JPEG file without a frame header");
}

}  // namespace

ImageInfo ProbeImage(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot be read");
  std::vector<unsigned char> head(24);
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  // A file shorter than 24 bytes leaves a short head, so each test below checks the size before it
  // looks at the bytes.
  head.resize(static_cast<size_t>(in.gcount()));
  // A short read leaves the stream in a failed state, in which the seek in JpegSize would do
  // nothing.
  in.clear();
  ImageInfo info;
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (head.size() >= 8 && std::equal(kPng, kPng + 8, head.begin())) {
    info = PngSize(head);
  } else if (head.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) {
    info = JpegSize(in);
  } else {
    throw std::runtime_error("is not a PNG or JPEG image");
  }
  const std::string problem = ImageSizeProblem(info.width, info.height);
  if (!problem.empty()) throw std::runtime_error(problem);
  return info;
}

// Returns an empty text for an acceptable size. The sides are tested before the area, and the
// 64-bit parameters keep the product from overflowing.
std::string ImageSizeProblem(int64_t width, int64_t height) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
  if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide)
    return "has a size of " + size + " (1 to " + std::to_string(kMaxImageSide) + " each are accepted)";
  if (width * height > kMaxImagePixels)
    return "has a size of " + size + ", more than the " + std::to_string(kMaxImagePixels) +
           " pixels (8192 x 8192) an image may hold";
  return "";
}

SoundInfo ProbeSound(const std::string& path) {
  // libsndfile wants the format field zero when opening for reading, hence the zeroed struct.
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  // There is no handle after a failed open, so the reason is asked for with a null one.
  if (!file) throw std::runtime_error(std::string("is not a readable sound file (") + sf_strerror(nullptr) + ")");
  // Only info is needed from here on, and closing now means that none of the throws below can leak
  // the handle.
  sf_close(file);
  if (info.samplerate <= 0 || info.channels <= 0 || info.channels > 8)
    throw std::runtime_error("has an unusable sound format");
  if (info.samplerate < kMinSoundRate)
    throw std::runtime_error("has a sample rate of " + std::to_string(info.samplerate) + " Hz; sound footage has " +
                             std::to_string(kMinSoundRate) + " Hz or more");
  if (info.samplerate > kMaxSoundRate)
    throw std::runtime_error("has a sample rate of " + std::to_string(info.samplerate) + " Hz; sound footage has " +
                             std::to_string(kMaxSoundRate) + " Hz or less");
  // A frame holds one sample per channel, so the sound lasts frames / samplerate seconds whatever
  // its channel count.
  return {info.samplerate, info.channels, static_cast<int64_t>(info.frames)};
}

// Returns an empty text for a regular file, otherwise a phrase to follow the path. It asks the
// file system without opening the path, since opening a pipe could block; links are followed, so a
// link to a regular file passes.
std::string NotAFileReason(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  switch (status.type()) {
    case fs::file_type::regular: return "";
    case fs::file_type::not_found: return "does not exist";
    case fs::file_type::directory: return "is a folder, not a file";
    case fs::file_type::block:
    case fs::file_type::character: return "is a device, not a file";
    case fs::file_type::fifo:
    case fs::file_type::socket: return "is a pipe or socket, not a file";
    default: return "cannot be examined (" + ec.message() + ")";
  }
}

}  // namespace tessary::model
