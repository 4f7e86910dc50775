// Small file routines around the host's file module.
#pragma once

#include <cstdint>

#include "platform/tessary/mod_stor.h"

namespace pelagon {

// Writes the text without its terminator.
QXErr WriteFileString(STOR_FileSpecH file, const char* text);
// The spec of the named file in the folder of `sibling`; the name cannot leave that folder.
QXErr MakeSiblingFileSpec(STOR_FileSpecH sibling, const char* name, STOR_FileSpecH* spec);
// The file's name without the suffix when it ends with it (exact case); out holds 260 bytes.
QXErr StripFileSuffix(STOR_FileSpecH file, const char* suffix, char out[260]);

// Gives a spec back at scope end.
class FileSpecHolder {
 public:
  FileSpecHolder() = default;
  ~FileSpecHolder() { STOR_Dispose(spec_); }
  FileSpecHolder(const FileSpecHolder&) = delete;
  FileSpecHolder& operator=(const FileSpecHolder&) = delete;
  STOR_FileSpecH* out() { return &spec_; }
  STOR_FileSpecH get() const { return spec_; }
  // Hands the spec over to the caller, who gives it back from then on.
  STOR_FileSpecH release() {
    STOR_FileSpecH spec = spec_;
    spec_ = nullptr;
    return spec;
  }

 private:
  STOR_FileSpecH spec_ = nullptr;
};

// Opens a file for the scope, keeping the current resource file; throws the host code.
class ResourceFileScope {
 public:
  ResourceFileScope(int32_t permission, STOR_FileSpecH spec);
  ~ResourceFileScope();
  ResourceFileScope(const ResourceFileScope&) = delete;
  ResourceFileScope& operator=(const ResourceFileScope&) = delete;

 private:
  STOR_FileSpecH spec_;
  int16_t previous_;
};

}  // namespace pelagon
