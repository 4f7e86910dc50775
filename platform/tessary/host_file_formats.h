// The host's side of its file-format modules (module KEL): which are installed. Tests switch one
// off to see a plug-in meet a host without it. Plug-ins never include this header.
#pragma once

#include <cstdint>

namespace tessary {

// The JPEG module is installed from the start (the host's JPEG output writes through it).
void SetFileFormatModuleInstalled(uint32_t file_type, bool installed);
bool FileFormatModuleInstalled(uint32_t file_type);

}  // namespace tessary
