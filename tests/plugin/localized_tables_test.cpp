// The translated string tables embedded in the plug-in: each language's LSTR 5031 holds every
// text, translated, with exactly the placeholders of the English text at the same index, in its
// code page.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "platform/win/resources.h"
#include "plugin/localized_strings.h"
#include "tests/plugin/support/plugin_fixture.h"

namespace pelagon::testing {
namespace {

bool IsCp932Lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The placeholders as the host's substitution reads them: byte by byte, a doubled caret being a
// literal one. With `dbcs`, a two-byte character of the Japanese code page is skipped whole, so a
// trail byte that happens to be a caret is no placeholder.
std::vector<std::string> Placeholders(const std::string& text, bool dbcs) {
  std::vector<std::string> found;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (dbcs && IsCp932Lead(c)) {
      i += 2;
      continue;
    }
    if (c != '^') {
      ++i;
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '^') {
      i += 2;
      continue;
    }
    size_t j = i + 1;
    if (j < text.size() && (text[j] == 'L' || text[j] == 'F')) ++j;
    if (j >= text.size() || text[j] < '1' || text[j] > '9') {
      ++i;
      continue;
    }
    ++j;
    if (text[i + 1] == 'F') {  // the number format "@W.P@"
      const size_t close = text.find('@', j + 1);
      j = close == std::string::npos ? text.size() : close + 1;
    }
    found.push_back(text.substr(i, j - i));
    i = j;
  }
  return found;
}

// The English text of an entry as the host gives it: after the key, carets single.
std::string EnglishText(int32_t index) {
  std::string text = std::strchr(BuiltInStringTable().entries[index].keyed_text, '=') + 1;
  for (size_t at = text.find("^^"); at != std::string::npos; at = text.find("^^", at + 1)) text.erase(at, 1);
  return text;
}

std::vector<std::string> ResourceTexts(uint16_t language) {
  char error[256];
  WinModuleH module = WinLoadLibrary(PELAGON_PLUGIN_PATH, error, sizeof error);
  EXPECT_NE(module, nullptr) << error;
  std::vector<std::string> texts;
  if (!module) return texts;
  const WinResource* r = WinFindResource(module, "LSTR", nullptr, kLStrResourceId, language);
  EXPECT_NE(r, nullptr);
  if (r && r->language == language && r->size >= 5) {
    const unsigned char* d = r->data;
    const uint32_t count = (uint32_t{d[0]} << 24) | (uint32_t{d[1]} << 16) | (uint32_t{d[2]} << 8) | d[3];
    EXPECT_EQ(count, static_cast<uint32_t>(kLStrCount));
    size_t at = 4;
    const std::string bytes(reinterpret_cast<const char*>(d), r->size);
    for (uint32_t n = 0; n < count && at < bytes.size(); ++n) {
      const size_t end = bytes.find('\0', at);
      if (end == std::string::npos) break;
      texts.push_back(bytes.substr(at, end - at));
      at = end + 1;
    }
    EXPECT_EQ(at + 1, bytes.size()) << "the texts end with one zero byte";
  } else {
    ADD_FAILURE() << "no LSTR resource of language " << language;
  }
  WinFreeLibrary(module);
  return texts;
}

// The text converted from one character set to another; false when it does not convert whole.
bool Convert(const char* from, const char* to, const std::string& in, std::string& out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string src = in;
  out.assign(in.size() * 4 + 4, '\0');
  char* inp = src.data();
  size_t inleft = src.size();
  char* outp = out.data();
  size_t outleft = out.size();
  const size_t done = iconv(cd, &inp, &inleft, &outp, &outleft);
  iconv_close(cd);
  out.resize(out.size() - outleft);
  return done != static_cast<size_t>(-1) && inleft == 0;
}

TEST(LocalizedTables, EveryLanguageKeepsThePlaceholdersOfTheEnglishText) {
  const struct {
    uint16_t language;
    const char* charset;
    bool dbcs;
  } tables[] = {{1031, "UTF-8", false}, {1036, "UTF-8", false}, {1041, "CP932", true}};
  const std::regex english_word("\\b[a-z]{4,}\\b");
  for (const auto& t : tables) {
    SCOPED_TRACE(t.language);
    const std::vector<std::string> texts = ResourceTexts(t.language);
    ASSERT_EQ(texts.size(), static_cast<size_t>(kLStrCount));
    for (int32_t i = 0; i < kLStrCount; ++i) {
      SCOPED_TRACE(i);
      std::string decoded;
      EXPECT_TRUE(Convert(t.charset, "UTF-8", texts[i], decoded)) << "not " << t.charset;
      const std::vector<std::string> english = Placeholders(EnglishText(i), false);
      EXPECT_EQ(Placeholders(texts[i], t.dbcs), english);
      // The host reads the text byte by byte: no trail byte may look like a caret to it.
      EXPECT_EQ(Placeholders(texts[i], false), english);
      const std::string own = EnglishText(i);
      // Every message is translated: only names, numbers and punctuation stay as in English.
      if (std::regex_search(own, english_word)) {
        EXPECT_NE(decoded, own) << "left in English";
      }
      // A key=value switch keeps its key, which the exporter reads.
      if (own.find('=') != std::string::npos && own.rfind("CLEAN_", 0) == 0) {
        EXPECT_EQ(texts[i].substr(0, texts[i].find('=')), own.substr(0, own.find('=')));
      }
      if (own.rfind("NOX_", 0) == 0) {
        EXPECT_EQ(texts[i].substr(0, texts[i].find('=')), own.substr(0, own.find('=')));
      }
    }
    EXPECT_EQ(texts[69], "CLEAN_REPORT_HTML=0");
    EXPECT_NE(texts[134].find(std::string("charset=") + (t.dbcs ? "Shift_JIS" : "utf-8")), std::string::npos);
  }
}

TEST(LocalizedTables, TheJapaneseTableIsInTheJapaneseCodePage) {
  const std::vector<std::string> texts = ResourceTexts(1041);
  ASSERT_EQ(texts.size(), static_cast<size_t>(kLStrCount));
  std::string project;
  ASSERT_TRUE(Convert("CP932", "UTF-8", texts[128], project));
  EXPECT_EQ(project, "プロジェクト");
  std::string utf8;  // a two-byte character whose trail byte is a caret survives as it was
  ASSERT_TRUE(Convert("CP932", "UTF-8", texts[6], utf8));
  EXPECT_EQ(utf8, "JPEG データ");
}

class JapaneseHostTest : public PluginTest {
 protected:
  void TearDown() override {
    PluginTest::TearDown();
    unsetenv("TESSARY_LANGUAGE");
  }
};

TEST_F(JapaneseHostTest, TheReportComesOutInJapanese) {
  setenv("TESSARY_LANGUAGE", "1041", 1);
  LoadProject(ProjectJson(0.5));
  ASSERT_EQ(StartPlugin(), 0);
  ASSERT_EQ(RunExport("").result, 0);
  const std::string r = Read("ClipR.htm");
  std::string project, loop;
  ASSERT_TRUE(Convert("UTF-8", "CP932", "<TH align=right>プロジェクト</TH>", project));
  ASSERT_TRUE(Convert("UTF-8", "CP932", "繰り返し再生", loop));
  EXPECT_NE(r.find(project), std::string::npos);
  EXPECT_NE(r.find(loop), std::string::npos);
  EXPECT_NE(r.find("charset=Shift_JIS"), std::string::npos);
  EXPECT_EQ(r.find("charset=Shift_JIS"), r.rfind("charset=Shift_JIS"));  // declared once
  EXPECT_EQ(r.find("charset=utf-8"), std::string::npos);
}

}  // namespace
}  // namespace pelagon::testing
