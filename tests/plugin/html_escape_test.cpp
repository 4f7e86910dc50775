// Escaping of report texts, against the HTML and URL forms worked out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plugin/html_escape.h"

namespace pelagon {
namespace {

// Runs EscapeHtml in place on a zero-filled 1024-byte buffer. The copy takes at most 1023 bytes,
// so a terminator remains, and the default limit of 1023 leaves room for it after escaping too.
std::string Escape(const std::string& text, bool url_mode, int32_t limit = 1023) {
  char buffer[1024] = {};
  std::strncpy(buffer, text.c_str(), sizeof buffer - 1);
  EXPECT_EQ(EscapeHtml(buffer, limit, url_mode), 0);
  return buffer;
}

TEST(HtmlEscape, TextAndUrlModes) {
  const struct {
    const char* in;
    bool url;
    const char* out;
  } cases[] = {
      {"x<1 & y", false, "x&lt;1 &amp; y"},
      {"say \"hi\" > 2", false, "say &quot;hi&quot; &gt; 2"},
      {"my movie.swf", true, "my%20movie.swf"},
      {"a&b.swf", true, "a&amp;b.swf"},
      {"x~y.swf", true, "x%7ey.swf"},
      {"100%.swf", true, "100%25.swf"},
      {"q?a=b#c", true, "q%3fa%3db%23c"},
      {"a\"<b>.swf", true, "a&quot;&lt;b&gt;.swf"},
      {"100%.swf", false, "100%.swf"},
      // UTF-8 text passes unchanged in both modes.
      {"Gr\xC3\xBC\xC3\x9F" "e", false, "Gr\xC3\xBC\xC3\x9F" "e"},
  };
  for (const auto& c : cases) EXPECT_EQ(Escape(c.in, c.url), c.out) << c.in;
}

TEST(HtmlEscape, EntityNamesOfSingleByteCodes) {
  const struct {
    uint32_t code;
    const char* name;
  } cases[] = {
      {233, "eacute"}, {150, "#150"}, {160, "nbsp"}, {169, "COPY"}, {174, "REG"}, {255, "yuml"}, {198, "AElig"},
      // No HTML version knows these two names of the table: they are written as numbers.
      {175, "#175"}, {173, "#173"},
  };
  for (const auto& c : cases) {
    ASSERT_NE(HtmlEntityName(c.code, false), nullptr) << c.code;
    EXPECT_STREQ(HtmlEntityName(c.code, false), c.name) << c.code;
  }
  // Null means the byte needs no replacement: a space has none in text mode but becomes %20 in a
  // URL, and a letter has none even there.
  EXPECT_EQ(HtmlEntityName(' ', false), nullptr);
  EXPECT_STREQ(HtmlEntityName(' ', true), "%20");
  EXPECT_EQ(HtmlEntityName('a', true), nullptr);
}

TEST(HtmlEscape, AnEntityThatNoLongerFitsIsDroppedWhileALaterByteStillFits) {
  // The first < takes 4 of the 6 bytes. A second &lt; would need 8, so it is dropped, while the
  // one-byte a brings the result to 5 and still fits.
  EXPECT_EQ(Escape("<<a", false, 6), "&lt;a");
  EXPECT_EQ(Escape("abcdefgh", false, 4), "abcd");
}

TEST(HtmlEscape, ReplacementsAreNotSearchedAgain) {
  std::string page = "[REPLACE_SRC_FILENAME] [REPLACE_SRC_FILENAME]";
  // The replacement contains the searched name, so a search that resumed inside the inserted text
  // would match again without end. Each occurrence must gain .swf exactly once.
  ReplaceAllInString(page, "REPLACE_SRC_FILENAME", "REPLACE_SRC_FILENAME.swf");
  EXPECT_EQ(page, "[REPLACE_SRC_FILENAME.swf] [REPLACE_SRC_FILENAME.swf]");
}

}  // namespace
}  // namespace pelagon
