/*
 * Keeps the set of file types whose format modules count as installed, JPEG alone at the start,
 * and lets callers change and query it at run time.
 */
#include <set>

#include "platform/tessary/host_file_formats.h"
#include "platform/tessary/qx_types.h"

namespace tessary {
namespace {
std::set<uint32_t>& Installed() {
  static std::set<uint32_t> types = {QX_FOUR_CHAR('J', 'P', 'E', 'G')};
  return types;
}
}  // namespace

void SetFileFormatModuleInstalled(uint32_t file_type, bool installed) {
  if (installed) Installed().insert(file_type);
  else Installed().erase(file_type);
}

bool FileFormatModuleInstalled(uint32_t file_type) { return Installed().count(file_type) != 0; }

}  // namespace tessary
