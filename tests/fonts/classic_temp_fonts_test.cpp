// Fonts and CMaps read from a caller's stream, temporary fonts on a caller's list, and the
// stream adaptors the font engine reads and writes through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engines/core/miv_error.h"
#include "fonts/classic/stream_adaptors.h"
#include "fonts/classic/tl_classic_calls.h"
#include "fonts/classic/tl_font_calls.h"
#include "tests/fonts/support/font_set_fixture.h"

namespace {

// A caller's stream over bytes in memory; it counts its reads and takes at most writeLimit
// bytes per write.
struct MemoryStream {
  TLClientStream head{&MemoryStream::Proc};
  std::vector<unsigned char> bytes;
  int64_t position = 0;
  int32_t reads = 0;
  std::string written;
  int64_t writeLimit = 1 << 30;

  static int32_t Proc(TLClientStream* stream, int32_t operation, void* buffer, int64_t* word) {
    auto* s = reinterpret_cast<MemoryStream*>(stream);
    switch (operation) {
      case 0: {
        ++s->reads;
        const int64_t left = static_cast<int64_t>(s->bytes.size()) - s->position;
        const int64_t n = std::max<int64_t>(0, std::min(*word, left));
        std::memcpy(buffer, s->bytes.data() + s->position, static_cast<size_t>(n));
        s->position += n;
        *word = n;
        return 0;
      }
      case 1: {
        const int64_t n = std::min(*word, s->writeLimit);
        s->written.append(static_cast<const char*>(buffer), static_cast<size_t>(n));
        *word = n;
        return 0;
      }
      case 2:
        s->position = std::min<int64_t>(*word, static_cast<int64_t>(s->bytes.size()));
        *word = s->position;
        return 7;
      default:
        return -1;
    }
  }
};
static_assert(offsetof(MemoryStream, head) == 0);

MemoryStream StreamOf(const std::string& text) {
  MemoryStream s;
  s.bytes.assign(text.begin(), text.end());
  return s;
}

MemoryStream FontFileStream() {
  std::ifstream file(DejaVuSansPath(), std::ios::binary);
  MemoryStream s;
  s.bytes.assign(std::istreambuf_iterator<char>(file), {});
  return s;
}

const char kCMapText[] =
    "%!TLStandInCMap 1\n/CIDInit /ProcSet findresource begin\n"
    "/CMapName /Test-Stream-V def\n/WMode 1 def\nend\n";

class ClassicTempFonts : public FontSetTest {};

TEST_F(ClassicTempFonts, AFontOrACMapFromAStreamJoinsTheSet) {
  MemoryStream file = FontFileStream();
  ASSERT_GT(file.bytes.size(), 512u);
  const int32_t count = TLSyncFontSet(set_, 0, 0);
  MIVContainerHandle font = TLAddFontFromStream(set_, &file.head, 0);
  ASSERT_NE(font, nullptr);
  ASSERT_NE(font, kTLStreamHeldCMap);
  EXPECT_EQ(Text(font, "fontname"), "DejaVuSans");
  int32_t embedded = 0;
  EXPECT_EQ(TLGetValue(font, "WasEmbedded", &embedded, sizeof embedded), 1);
  EXPECT_EQ(embedded, 1);
  EXPECT_EQ(TLGetValueSize(font, "fullpath"), 0u);  // no file behind it
  EXPECT_EQ(TLFindFont(set_, "DejaVuSans", 0), font);
  EXPECT_EQ(TLSyncFontSet(set_, 0, 0), count + 1);

  MemoryStream cmap = StreamOf(kCMapText);
  EXPECT_EQ(TLAddFontFromStream(set_, &cmap.head, 0), kTLStreamHeldCMap);
  EXPECT_EQ(TLIsCMapAvailable(set_, "Test-Stream-V"), 1);
  const char* cmapName = nullptr;
  int32_t direction = -1;
  EXPECT_NE(TLFindFontSimple(set_, "DejaVuSans-Test-Stream-V", 0, &cmapName, &direction, nullptr,
                             nullptr),
            nullptr);
  EXPECT_STREQ(cmapName, "Test-Stream-V");
  EXPECT_EQ(direction, 1);

  MemoryStream junk = StreamOf("neither a font nor a CMap");
  EXPECT_EQ(TLAddFontFromStream(set_, &junk.head, 0), nullptr);
  EXPECT_EQ(TLAddFontFromStream(nullptr, &file.head, 0), nullptr);
  EXPECT_EQ(TLAddFontFromStream(set_, nullptr, 0), nullptr);
}

// A temporary font reaches the font engine as one block of a persistent copy of the stream. The
// engine takes up to 64 MiB: a font of more than half of that is read whole, one past it refused.
TEST_F(ClassicTempFonts, ATemporaryFontIsReadWholeUpToTheFontEnginesLimit) {
  const struct {
    size_t padding;  // zero bytes after the font file, which FreeType does not read
    bool taken;
  } cases[] = {{40u << 20, true}, {65u << 20, false}};
  for (const auto& c : cases) {
    TempFontList* list = NewTempFontList();
    ASSERT_NE(list, nullptr);
    MemoryStream file = FontFileStream();
    file.bytes.resize(file.bytes.size() + c.padding);
    MIVContainerHandle font = TLAddTempFontFromStream(set_, &file.head, 0, list);
    EXPECT_EQ(font != nullptr, c.taken) << c.padding;
    if (font) {
      EXPECT_EQ(Text(font, "fontname"), "DejaVuSans");
    }
    DeleteTempFontList(list);
  }
}

TEST_F(ClassicTempFonts, TemporaryFontsStayInTheSetWhileTheirElementsLive) {
  TempFontList* list = NewTempFontList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->first, nullptr);
  EXPECT_EQ(list->count, 0u);
  const int32_t count = TLSyncFontSet(set_, 0, 0);
  // The system's face, which lives in the set throughout: a freed temporary font's address may be
  // handed out again, so only a live handle is a fair comparison.
  MIVContainerHandle system = TLFindFont(set_, "DejaVuSans", 0);
  ASSERT_NE(system, nullptr);
  MemoryStream file = FontFileStream();
  EXPECT_EQ(TLAddTempFontFromStream(set_, &file.head, 0, nullptr), nullptr);
  EXPECT_EQ(file.reads, 0);  // not read without a list
  EXPECT_EQ(TLAddTempFontFromStream(nullptr, &file.head, 0, list), nullptr);

  MIVContainerHandle first = TLAddTempFontFromStream(set_, &file.head, 0, list);
  ASSERT_NE(first, nullptr);
  EXPECT_GT(file.reads, 0);
  TempFontElement* firstElement = list->first;
  MIVContainerHandle second = TLAddTempFontFromStreamWithBase(set_, &file.head, font_, 0, list);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(list->count, 2u);
  EXPECT_NE(list->first, firstElement);  // new elements go in front
  EXPECT_EQ(TLSyncFontSet(set_, 0, 0), count + 2);
  EXPECT_EQ(Text(first, "fontname"), "DejaVuSans");

  MemoryStream junk = StreamOf("not a font");
  EXPECT_EQ(TLAddTempFontFromStream(set_, &junk.head, 0, list), nullptr);
  EXPECT_EQ(list->count, 2u);  // the failed element unlinked itself

  DeleteTempFontList(list);
  EXPECT_EQ(TLSyncFontSet(set_, 0, 0), count);
  EXPECT_EQ(TLFindFont(set_, "DejaVuSans", 0), system);
  DeleteTempFontList(nullptr);
  DeleteTempFontList(NewTempFontList());  // an empty list: only the head
}

TEST_F(ClassicTempFonts, AdaptorsReadBlocksAndWriteOnly) {
  MemoryStream text = StreamOf(std::string(700, 'a') + "tail");
  tl_classic::MIVDataStoreAdaptor store(&text.head);
  uintptr_t owner = 0;
  MIVBlockOwnerRefProc ref = nullptr;
  const void* data = nullptr;
  uint32_t length = 99;
  const struct {
    uint64_t offset;
    uint32_t length;
    int32_t result;  // of the read, or of the seek that fell short
  } blocks[] = {{0, 512, 0}, {512, 192, 0}, {700, 4, 0}, {704, 0, 0}, {5000, 0, 7}};
  for (const auto& b : blocks) {
    store.GetBlock(&owner, &ref, &data, &length, &b.offset);
    EXPECT_EQ(length, b.length) << b.offset;
    EXPECT_EQ(owner, reinterpret_cast<uintptr_t>(&store));
    EXPECT_EQ(store.LastResult(), b.result);
  }

  MemoryStream sink;
  auto* adaptor = new tl_classic::MIVSimpleStreamAdaptor(&sink.head);
  MIV_T_NMT::CMIVSimpleStream client = tl_classic::NewSimpleStreamAdaptorClient(adaptor);
  client.Write("PostScript", 10);
  EXPECT_EQ(sink.written, "PostScript");
  char buffer[4];
  try {
    adaptor->Read(buffer, 4);
    ADD_FAILURE() << "no exception";
  } catch (const MIV_T_NMT::CMIVError& e) {
    EXPECT_STREQ(e.GetErrorMessage().Text(), "read on write-only stream");
  }
  sink.writeLimit = 3;
  try {
    adaptor->Write("more", 4);
    ADD_FAILURE() << "no exception";
  } catch (const MIV_T_NMT::CMIVError& e) {
    EXPECT_STREQ(e.GetErrorMessage().Text(), "can't write");
  }
}

}  // namespace
