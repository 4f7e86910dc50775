/*
 * Wraps the host's file calls for writing text, naming neighbouring files and keeping a resource
 * file open for a scope.
 */
#include "plugin/file_helpers.h"

#include <cstring>

#include "platform/tessary/mod_legc.h"
#include "platform/tessary/mod_q.h"

namespace pelagon {

QXErr WriteFileString(STOR_FileSpecH file, const char* text) {
  const size_t length = std::strlen(text);
  return length ? STOR_NWrite(file, length, text) : QX_ERR_NONE;
}

QXErr MakeSiblingFileSpec(STOR_FileSpecH sibling, const char* name, STOR_FileSpecH* spec) {
  STOR_Location location{};
  if (QXErr e = STOR_InqLocSpec(sibling, 0, &location)) return e;
  char text[STOR_MAX_NAME_SIZE] = {};
  std::strncpy(text, name, sizeof text - 1);
  // The copy, cut to fit, is cleaned while it is still C text; only then does it enter the
  // location and become a length-prefixed string.
  if (QXErr e = STOR_CleanFilename(text)) return e;
  std::memcpy(location.name, text, sizeof text);
  c2pstr(reinterpret_cast<char*>(location.name));
  return STOR_New(&location, 0, spec);
}

QXErr StripFileSuffix(STOR_FileSpecH file, const char* suffix, char out[260]) {
  char name[STOR_MAX_NAME_SIZE] = {};
  if (QXErr e = STOR_InqName(file, 0, name)) return e;
  if (QXErr e = Q_CopyString(name, 260, out)) return e;
  const size_t length = std::strlen(out), suffix_length = std::strlen(suffix);
  // "movie.swf" with ".swf" gives "movie"; a name that is the suffix alone becomes empty.
  if (length >= suffix_length && std::strcmp(out + length - suffix_length, suffix) == 0) out[length - suffix_length] = 0;
  return QX_ERR_NONE;
}

// The current resource file is noted before the open, which may change it. When the open fails the
// constructor throws, so the destructor does not run and closes nothing.
ResourceFileScope::ResourceFileScope(int32_t permission, STOR_FileSpecH spec) : spec_(spec), previous_(CurResFile()) {
  if (QXErr e = STOR_OpenPlus(permission, 0, spec)) throw e;
}

ResourceFileScope::~ResourceFileScope() {
  STOR_Close(spec_);
  if (previous_ != 0) UseResFile(previous_);
}

}  // namespace pelagon
