// Escaping of texts for the export report: entity references for HTML text, and in URL mode
// also percent escapes for the characters that have a meaning in a URL.
#pragma once

#include <cstdint>
#include <string>

#include "platform/tessary/qx_types.h"

namespace pelagon {

// The name to write for a single-byte code, or null when the byte is written as it is. A name
// that starts with "%" is written as it stands; any other is written as "&name;". Names that no
// HTML version knows are given in numeric form ("#175").
const char* HtmlEntityName(uint32_t code, bool url_mode);

// Escapes the text in place; the result is at most `limit` bytes (an entity that no longer fits
// is dropped whole). The text buffer must hold at least limit + 1 bytes.
QXErr EscapeHtml(char* text, int32_t limit, bool url_mode);

// The name as a relative URL: every byte but letters, digits and "-._~" as "%" and two
// upper-case hexadecimal digits, so that the result means the same bytes in a script's string,
// an attribute and a request, whatever the name holds (quotes, spaces, UTF-8).
std::string PercentEncodeUrl(const std::string& name);

// Replaces every occurrence of the token; inserted text is never searched again.
void ReplaceAllInString(std::string& text, const std::string& token, const std::string& replacement);

}  // namespace pelagon
