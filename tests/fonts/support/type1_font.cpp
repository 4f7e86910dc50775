/*
 * Builds a complete Type 1 font in memory and, on request, keeps it as a file in a temporary
 * folder. The font starts with a clear PostScript part. Each charstring is encrypted on its own
 * and put into the private part, which is then encrypted as a whole with a different start key and
 * written as hex. The order matters, because the private part states the length of each encrypted
 * charstring.
 */
#include "tests/fonts/support/type1_font.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {

// Type 1 encryption: c = p ^ (r >> 8), r = (c + r) * 52845 + 22719, after four leading bytes.
std::vector<uint8_t> Encrypt(const std::vector<uint8_t>& plain, uint16_t r) {
  std::vector<uint8_t> out;
  // The private part sets no lenIV, so readers skip the default four leading bytes of a
  // charstring, which these zeros provide.
  std::vector<uint8_t> all = {0, 0, 0, 0};
  all.insert(all.end(), plain.begin(), plain.end());
  for (uint8_t p : all) {
    const auto c = static_cast<uint8_t>(p ^ (r >> 8));
    // Each output byte changes the key for the next one, so every string needs a fresh r. The
    // unsigned factor matters: the product can reach about 3.48e9, which fits 32 unsigned bits but
    // would overflow an int.
    r = static_cast<uint16_t>((c + r) * 52845u + 22719u);
    out.push_back(c);
  }
  return out;
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Charstrings: numbers -107..107 as v + 139; 108..1131 as 247 + (v - 108) / 256 and the rest;
// -1131..-108 as 251 + (-v - 108) / 256 and the rest. hsbw 13, rlineto 5, closepath 9,
// endchar 14, rmoveto 21.
const std::vector<uint8_t> kNotdef = {139, 248, 136, 13, 14};  // 0 500 hsbw endchar
// The steps are relative, so the pen visits (100, 0), (250, 700) and (400, 0), and closepath draws
// the base. 700 is written as 249 80, since 700 - 108 = 592 = 2 * 256 + 80.
const std::vector<uint8_t> kA = {139, 248, 136, 13,           // 0 500 hsbw
                                 239, 139, 21,                // 100 0 rmoveto
                                 247, 42, 249, 80, 5,         // 150 700 rlineto
                                 247, 42, 253, 80, 5,         // 150 -700 rlineto
                                 9, 14};                      // closepath endchar

void AddCharString(std::vector<uint8_t>& priv, const char* name, const std::vector<uint8_t>& cs) {
  const std::vector<uint8_t> enc = Encrypt(cs, 4330);
  // The length counts the encrypted bytes with the four leading ones, so the 5 bytes of .notdef
  // are announced as 9. RD reads exactly that many, starting right after one space.
  const std::string head = std::string("/") + name + " " + std::to_string(enc.size()) + " RD ";
  priv.insert(priv.end(), head.begin(), head.end());
  priv.insert(priv.end(), enc.begin(), enc.end());
  const std::string tail = " ND\n";
  priv.insert(priv.end(), tail.begin(), tail.end());
}

}  // namespace

std::string Type1FontText() {
  std::string text =
      "%!FontType1-1.0: PelagonTestOne 001.000\n"
      "11 dict begin\n"
      "/FontInfo 3 dict dup begin\n"
      "/FamilyName (Pelagon Test One) readonly def\n"
      "/FullName (Pelagon Test One) readonly def\n"
      "/Weight (Medium) readonly def\n"
      "end readonly def\n"
      "/FontName /PelagonTestOne def\n"
      "/PaintType 0 def\n"
      "/FontType 1 def\n"
      "/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n"
      "/Encoding 256 array\n"
      "0 1 255 {1 index exch /.notdef put} for\n"
      "dup 65 /A put\n"
      "readonly def\n"
      "/FontBBox {0 0 500 700} readonly def\n"
      "currentdict end\n"
      "currentfile eexec\n";
  std::vector<uint8_t> priv = Bytes(
      "dup /Private 8 dict dup begin\n"
      "/RD {string currentfile exch readstring pop} executeonly def\n"
      "/ND {noaccess def} executeonly def\n"
      "/NP {noaccess put} executeonly def\n"
      "/BlueValues [] ND\n"
      "/MinFeature {16 16} ND\n"
      "/password 5839 def\n"
      "2 index /CharStrings 2 dict dup begin\n");
  // The CharStrings dictionary above is declared with room for two entries, so a further glyph
  // needs a larger number there.
  AddCharString(priv, ".notdef", kNotdef);
  AddCharString(priv, "A", kA);
  const std::vector<uint8_t> end = Bytes(
      "end\n"
      "end\n"
      "readonly put\n"
      "noaccess put\n"
      "dup /FontName get exch definefont pop\n"
      "mark currentfile closefile\n");
  priv.insert(priv.end(), end.begin(), end.end());
  const std::vector<uint8_t> enc = Encrypt(priv, 55665);
  static const char* hex = "0123456789abcdef";
  for (size_t i = 0; i < enc.size(); ++i) {
    text += hex[enc[i] >> 4];
    text += hex[enc[i] & 15];
    // 32 bytes make a line of 64 hex digits.
    if (i % 32 == 31) text += '\n';
  }
  text += '\n';
  // These 512 zeros are the usual trailer after the encrypted part; cleartomark then clears the
  // stack down to the mark set before closefile.
  for (int line = 0; line < 8; ++line) text += std::string(64, '0') + "\n";
  text += "cleartomark\n";
  return text;
}

Type1FontFile::Type1FontFile() {
  // mkdtemp writes the final name into this array, so it cannot be a string literal. If it fails,
  // both paths stay empty and the destructor removes nothing.
  char pattern[] = "/tmp/pelagon-type1-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return;
  dir_ = pattern;
  path_ = (dir_ / "PelagonTestOne.pfa").string();
  // The stream is a temporary, so the file is flushed and closed by the end of this statement.
  std::ofstream(path_, std::ios::binary) << Type1FontText();
}

Type1FontFile::~Type1FontFile() {
  std::error_code ignored;
  // The error_code overload reports a failed removal without throwing out of the destructor.
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
}
