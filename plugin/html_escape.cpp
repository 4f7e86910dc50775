/*
 * Escapes report text one byte at a time. EscapeHtml copies its input to a work buffer, asks
 * HtmlEntityName about each single-byte character and writes the result back over the input.
 * HtmlEntityName settles the markup characters itself and finds the codes from 160 up in kEntities
 * through ReverseIndex, a table filled on first use and kept for later calls. PercentEncodeUrl and
 * ReplaceAllInString stand apart and share none of that state.
 */
#include "plugin/html_escape.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "plugin/localized_strings.h"
#include "platform/tessary/mod_chr.h"
#include "platform/tessary/mod_q.h"

namespace pelagon {

namespace {

struct EntityPair {
  const char* name;
  uint8_t code;
};

// Sorted by name in byte order; the first pair of a code is the one the escaper uses.
const EntityPair kEntities[] = {
    {"AElig", 198}, {"AMP", 38},     {"Aacute", 193}, {"Acirc", 194},  {"Agrave", 192}, {"Aring", 197},
    {"Atilde", 195}, {"Auml", 196},  {"COPY", 169},   {"Ccedil", 199}, {"ETH", 208},    {"Eacute", 201},
    {"Ecirc", 202},  {"Egrave", 200}, {"Euml", 203},  {"GT", 62},      {"Iacute", 205}, {"Icirc", 206},
    {"Igrave", 204}, {"Iuml", 207},  {"LT", 60},      {"NBSP", 160},   {"Ntilde", 209}, {"Oacute", 211},
    {"Ocirc", 212},  {"Ograve", 210}, {"Oslash", 216}, {"Otilde", 213}, {"Ouml", 214},  {"QUOT", 34},
    {"REG", 174},    {"SHY", 173},   {"THORN", 222},  {"Uacute", 218}, {"Ucirc", 219},  {"Ugrave", 217},
    {"Uuml", 220},   {"Yacute", 221}, {"aacute", 225}, {"acirc", 226},  {"acute", 180},  {"aelig", 230},
    {"agrave", 224}, {"amp", 38},    {"aring", 229},  {"atilde", 227}, {"auml", 228},   {"brvbar", 166},
    {"ccedil", 231}, {"cedil", 184}, {"cent", 162},   {"copy", 169},   {"curren", 164}, {"deg", 176},
    {"divide", 247}, {"eacute", 233}, {"ecirc", 234}, {"egrave", 232}, {"eth", 240},    {"euml", 235},
    {"frac12", 189}, {"frac14", 188}, {"frac34", 190}, {"gt", 62},     {"hibar", 175},  {"iacute", 237},
    {"icirc", 238},  {"iexcl", 161}, {"igrave", 236}, {"iquest", 191}, {"iuml", 239},   {"laquo", 171},
    {"lt", 60},      {"micro", 181}, {"middot", 183}, {"nbsp", 160},   {"not", 172},    {"ntilde", 241},
    {"oacute", 243}, {"ocirc", 244}, {"ograve", 242}, {"ordf", 170},   {"ordm", 186},   {"oslash", 248},
    {"otilde", 245}, {"ouml", 246},  {"para", 182},   {"plusmn", 177}, {"pound", 163},  {"quot", 34},
    {"raquo", 187},  {"reg", 174},   {"sect", 167},   {"shy", 173},    {"sup1", 185},   {"sup2", 178},
    {"sup3", 179},   {"szlig", 223}, {"thorn", 254},  {"times", 215},  {"uacute", 250}, {"ucirc", 251},
    {"ugrave", 249}, {"uml", 168},   {"uuml", 252},   {"yacute", 253}, {"yen", 165},    {"yuml", 255},
};

// Names of the table that are no entity of any HTML version; written in numeric form instead.
bool IsKnownHtmlEntity(const char* name) { return std::strcmp(name, "hibar") != 0 && std::strcmp(name, "SHY") != 0; }

// Maps a code to its position in kEntities plus one, so that 0 can mean "no entry"; the pairs are
// few enough for the result to fit a byte.
const uint8_t* ReverseIndex() {
  static uint8_t index[256];
  static bool built = false;
  if (!built) {
    // A slot that is already filled is kept, so the first pair of a code wins: 169 gives "COPY",
    // not "copy".
    for (size_t i = 0; i < sizeof kEntities / sizeof kEntities[0]; ++i)
      if (index[kEntities[i].code] == 0) index[kEntities[i].code] = static_cast<uint8_t>(i + 1);
    built = true;
  }
  return index;
}

// Zero is ruled out first because strchr would find it as the terminator of kSpecial.
bool IsUrlSpecial(uint32_t c) {
  static const char kSpecial[] = " #$%'+,/:;=?@[\\]^`{|}~";
  return c < 128 && c != 0 && std::strchr(kSpecial, static_cast<int>(c)) != nullptr;
}

}  // namespace

const char* HtmlEntityName(uint32_t code, bool url_mode) {
  // Holds the built names, so such a result lasts only until the next call that builds one; copy
  // it before asking again.
  static char numeric[16];
  // These must come before the table, whose first pairs for the same codes are the upper-case
  // names such as "AMP" and "QUOT". They also win in URL mode, so "&" becomes an entity there and
  // not a percent escape.
  switch (code) {
    case 34: return "quot";
    case 38: return "amp";
    case 60: return "lt";
    case 62: return "gt";
    case 160: return "nbsp";
    default: break;
  }
  if (code < 128) {
    // In URL mode "#" (35) gives "%23"; outside it, the same byte is written as it is.
    if (url_mode && IsUrlSpecial(code)) {
      std::snprintf(numeric, sizeof numeric, "%%%02x", code);
      return numeric;
    }
    return nullptr;
  }
  if (code < 160) {
    std::snprintf(numeric, sizeof numeric, "#%u", code);
    return numeric;
  }
  if (code > 255) return nullptr;
  const uint8_t position = ReverseIndex()[code];
  if (position == 0) return nullptr;
  const char* name = kEntities[position - 1].name;
  // Code 173 finds "SHY" before "shy", so it is written as "#173".
  if (IsKnownHtmlEntity(name)) return name;
  std::snprintf(numeric, sizeof numeric, "#%u", code);
  return numeric;
}

QXErr EscapeHtml(char* text, int32_t limit, bool url_mode) {
  ReverseIndex();
  uint8_t safe = 0;
  if (QXErr e = CHR_IsDBCSafeMode(&safe)) return e;
  const int32_t clean = ReadLStrInteger(69);
  char work[1024];
  if ((clean & 0xFF) != 0 && safe == 0) {
    uint8_t changed = 0;
    // QX_ERR_BUFFER does not end the call here or in the branch below; escaping goes on with what
    // the work buffer holds.
    if (QXErr e = Q_MakeDBCSSafeStr(text, 1023, work, &changed); e && e != QX_ERR_BUFFER) return e;
  } else {
    if (QXErr e = Q_CopyString(text, 1023, work); e && e != QX_ERR_BUFFER) return e;
  }
  std::string out;
  const auto length = [&out] { return static_cast<int32_t>(out.size()); };
  for (int32_t i = 0; work[i]; ++i) {
    // Only whole single-byte characters are looked up. Either half of a double-byte character may
    // have the value of a markup or URL character, and replacing it would destroy the character.
    const int32_t kind = Q_CharByte(work, i);
    const unsigned char byte = static_cast<unsigned char>(work[i]);
    const char* name = kind == Q_CharKind_SINGLE ? HtmlEntityName(byte, url_mode) : nullptr;
    if (name) {
      const int32_t name_length = static_cast<int32_t>(std::strlen(name));
      // The 2 stands for "&" and ";". With a limit of 10 and 6 bytes written, "amp" needs 5 and is
      // left out, but the loop goes on and a later plain byte can still be added.
      if (length() + name_length + 2 <= limit) {
        if (name[0] == '%') {
          out += name;
        } else {
          out += '&';
          out += name;
          out += ';';
        }
      }
    } else if (kind == Q_CharKind_SINGLE || kind == Q_CharKind_INVALID || kind == Q_CharKind_LEAD ||
               kind == Q_CharKind_TRAIL) {
      if (length() + 1 <= limit) out += static_cast<char>(byte);
    }
  }
  return Q_CopyString(out.c_str(), limit + 1, text);
}

std::string PercentEncodeUrl(const std::string& name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(name.size() * 3);
  // The unsigned type keeps c >> 4 within 0 to 15 for bytes above 127: 0xE9 gives "%E9", where a
  // negative char would index outside kHex.
  for (const unsigned char c : name) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

void ReplaceAllInString(std::string& text, const std::string& token, const std::string& replacement) {
  // An empty token is found at every position, so the loop below would not end.
  if (token.empty()) return;
  size_t at = text.find(token);
  while (at != std::string::npos) {
    text.replace(at, token.size(), replacement);
    // Going on behind the inserted text lets "a" be replaced by "aa" without matching its own
    // result.
    at = text.find(token, at + replacement.size());
  }
}

}  // namespace pelagon
