// A host file spec for a file in a test's folder, made through the host's save dialog.
#pragma once

#include <string>

#include "platform/tessary/host_control.h"
#include "platform/tessary/mod_stor.h"

namespace pelagon::testing {

inline STOR_FileSpecH HostFileSpec(const std::string& path) {
  tessary::SetSaveDialogAnswer({false, path});
  STOR_FileSpecH spec = nullptr;
  STOR_CreateLocSaveInteractive(0, "unused", "Save", &spec);
  return spec;
}

}  // namespace pelagon::testing
