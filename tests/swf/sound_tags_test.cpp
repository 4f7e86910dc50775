// Sound tags and the sound-info record.
#include <gtest/gtest.h>

#include <vector>

#include "swf/tags/sound_tags.h"
#include "swf/tags/swf_exception.h"
#include "swf/tags/tag_factory.h"
#include "tests/swf/support/hex_pairs.h"
#include "tests/swf/support/swf_test_support.h"

using Bytes = std::vector<uint8_t>;
using swftest::HexPairs;
using swftest::ExpectCountMatchesWrite;
using swftest::WriteTagBytes;
using swftest::ToHex;

namespace {

// Makes a tag and hands it over as its concrete class. The base pointer lets go before the typed
// one takes over, so the tag has a single owner. EXPECT is used because ASSERT does not compile in
// a function that returns a value.
template <typename Tag>
std::unique_ptr<Tag> Make(uint32_t code) {
  std::unique_ptr<SwfTag> tag(TagFactory(code));
  auto* typed = dynamic_cast<Tag*>(tag.get());
  EXPECT_NE(typed, nullptr) << code;
  tag.release();
  return std::unique_ptr<Tag>(typed);
}

TEST(SoundStreamHeadTag, Mp3At22kMono) {
  // Both codes share one class and write the same body. 0A is four zero bits, rate 2 as 10, 16-bit
  // 1, mono 0; 2A has compression 2 in the high four bits; 1470 is 0x05BE, low byte first.
  for (uint32_t code : {18u, 45u}) {
    auto head = Make<SoundStreamHeadTag>(code);
    head->playbackRate = 2;
    head->playback16bit = 1;
    head->streamCompression = 2;
    head->streamRate = 2;
    head->stream16bit = 1;
    head->samplesPerFrame = 1470;
    EXPECT_EQ(ToHex(ExpectCountMatchesWrite(*head)), ToHex(HexPairs("0A 2A BE05 0000"))) << code;
  }
}

TEST(SoundStreamHeadTag, CodesBeyondTheirBitsRaise) {
  auto head = Make<SoundStreamHeadTag>(18);
  // The rate field has two bits, so 3 is the highest code; 4 is accepted here and refused on
  // writing.
  head->streamRate = 4;
  EXPECT_THROW(ExpectCountMatchesWrite(*head), SwfException);
}

TEST(SoundStreamBlockTag, CountsThenDataWithLongHeader) {
  auto block = Make<SoundStreamBlockTag>(19);
  Bytes mp3(417, 0x55);
  block->SetData(1152, 0, mp3.data(), 417);
  mp3.assign(417, 0);  // the tag keeps its own copy
  const Bytes whole = WriteTagBytes(*block);
  ASSERT_EQ(whole.size(), 6u + 421u);
  // The body is 4 + 417 = 421 bytes, too long for the six-bit length. That length is set to 63,
  // giving 19 * 64 + 63 = 0x04FF, and the real one follows in 32 bits as A5010000. 1152 is 0x0480.
  EXPECT_EQ(ToHex({whole.begin(), whole.begin() + 10}), ToHex(HexPairs("FF04 A5010000 8004 0000")));
  EXPECT_EQ(whole.back(), 0x55);
}

TEST(TagSoundInfo, FlagsSelectTheOptionalFields) {
  TagSoundInfo none;
  EXPECT_EQ(ToHex(ExpectCountMatchesWrite(none)), "00");
  TagSoundInfo stop;
  stop.sync = TagSoundInfo::kStop;
  EXPECT_EQ(ToHex(ExpectCountMatchesWrite(stop)), "20");

  TagSoundInfo full;
  full.sync = TagSoundInfo::kNoMultiple;
  full.flags = TagSoundInfo::kHasInPoint | TagSoundInfo::kHasOutPoint | TagSoundInfo::kHasLoops;
  full.inPoint = 0x100;
  full.outPoint = 0x20000;
  full.loopCount = 3;
  // Adding an envelope is enough to set its flag: the three flags above make 7, yet the low half
  // of the first byte is F. The high half is the sync mode.
  full.AddEnvelope(TagSoundEnvelope(44100, 0x8000, 0x4000));
  EXPECT_EQ(ToHex(ExpectCountMatchesWrite(full)), ToHex(HexPairs("1F 00010000 00000200 0300 01 44AC0000 0080 0040")));
}

TEST(TagSoundInfo, EnvelopeCountMustFitItsByte) {
  TagSoundInfo info;
  // One more than the 255 that the count byte can hold; the error comes on writing.
  for (int i = 0; i < 256; ++i) info.AddEnvelope(TagSoundEnvelope());
  EXPECT_THROW(ExpectCountMatchesWrite(info), SwfException);
}

TEST(DefineSoundTag, IdFormatByteCountAndData) {
  auto sound = Make<DefineSoundTag>(14);
  sound->SetCharacterId(3);
  sound->format = 2;
  sound->rate = 3;
  sound->is16bit = 1;
  sound->stereo = 1;
  sound->sampleCount = 0x010203;
  const uint8_t data[] = {0xAA, 0xBB};
  sound->SetData(data, 2);
  // 0010 11 1 1
  EXPECT_EQ(ToHex(ExpectCountMatchesWrite(*sound)), ToHex(HexPairs("0300 2F 03020100 AABB")));
}

TEST(StartSoundTag, IdThenSoundInfo) {
  std::unique_ptr<SwfTag> tag(TagFactory(15));
  auto* start = dynamic_cast<StartSoundTag*>(tag.get());
  ASSERT_NE(start, nullptr);
  start->soundId = 3;
  start->soundInfo.sync = TagSoundInfo::kStop;
  // 15 * 64 + 3 is 0x03C3; the three body bytes are the id and a sound info holding only its stop
  // flag.
  EXPECT_EQ(ToHex(WriteTagBytes(*start)), ToHex(HexPairs("C303 0300 20")));
}

}  // namespace
