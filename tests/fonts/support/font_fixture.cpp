/*
 * Brings the font client up and down around each test and opens the same font file through
 * FreeType for comparison. SetUp counts the live objects before it starts the client and makes the
 * font, so TearDown has to release both before it compares the counts. Injected failures and
 * engine overrides are reset at both ends, so none carries over from one test to the next.
 */
#include "tests/fonts/support/font_fixture.h"

#include <ostream>

#include "fonts/classic/tl_font_calls.h"
#include "fonts/client/tl_classic.h"
#include "fonts/client/tl_holders.h"
#include "platform/broker/miv_broker.h"
#include "platform/broker/miv_broker_test.h"
#include "platform/broker/tl_stand_in.h"

ObjectCounts ObjectCounts::Now() {
  // The values are matched to the fields by position, so this order must follow the struct's
  // declaration.
  return ObjectCounts{MIVBrokerTestLiveContainers(),    MIVBrokerTestLiveBlocks(),
                      MIVBrokerTestLiveAtoms(),         MIVBrokerTestLiveErrors(),
                      MIVBrokerTestLiveSharedBuffers(), TLStandInTestLiveObjects()};
}

void PrintTo(const ObjectCounts& c, std::ostream* os) {
  *os << "{containers " << c.containers << ", blocks " << c.blocks << ", atoms " << c.atoms
      << ", errors " << c.errors << ", buffers " << c.buffers << ", engine objects "
      << c.engineObjects << "}";
}

std::vector<unsigned char> FontValueBytes(MIVContainerHandle font, const char* key) {
  std::vector<unsigned char> bytes(TLGetValueSize(font, key));
  // A size of 0 returns before any read, and a failed read also gives an empty result.
  if (bytes.empty() || !TLGetValue(font, key, bytes.data(), static_cast<uint32_t>(bytes.size()))) return {};
  return bytes;
}

std::string DejaVuSansPath() {
  char path[4096];
  return TLStandInFindFontFile("DejaVu Sans", "Book", path, sizeof path) ? path : "";
}

void FontClientTest::SetUp() {
  MIVBrokerTestClearFailures();
  TLStandInTestOverrideDesignAxes(-1);
  TLStandInTestWithholdGlyphClasses(0);
  before_ = ObjectCounts::Now();
  ASSERT_EQ(TL4CLInit(&MIVBrokerGetProc), 1);
  ASSERT_EQ(TLStandInNewFontFromName("DejaVu Sans", "Book", &font_), nullptr);
  ASSERT_NE(font_, nullptr);
}

void FontClientTest::TearDown() {
  MIVBrokerTestClearFailures();
  TLStandInTestOverrideDesignAxes(-1);
  TLStandInTestWithholdGlyphClasses(0);
  // The font goes first, while the client is still connected; TL4CLTerminate ends the connection.
  tl_client::TLRelease(font_);
  TL4CLTerminate();
  EXPECT_EQ(ObjectCounts::Now(), before_);
}

FreeTypeFace::FreeTypeFace() {
  // If either call fails, face stays null.
  if (FT_Init_FreeType(&library_) == 0) FT_New_Face(library_, DejaVuSansPath().c_str(), 0, &face);
}

FreeTypeFace::~FreeTypeFace() {
  // FT_Done_FreeType also destroys the faces of its library, so the face has to be released before
  // it.
  if (face) FT_Done_Face(face);
  if (library_) FT_Done_FreeType(library_);
}
