/*
 * Copies a module's binary resource into a byte vector, and holds the one Workspace that the
 * process shares.
 */
#include "platform/mox/resources.h"

#include "platform/mox/utility.h"
#include "platform/mox/workspace.h"
#include "platform/win/resources.h"

namespace moxui::utility {

bool OS_ResourceManager::GetBinary(const std::u16string& name, const std::u16string& type,
                                   std::vector<unsigned char>& bytes) const {
  bytes.clear();
  const std::string n = moxcore::utility::UTF16ToUTF8(name);
  const std::string t = moxcore::utility::UTF16ToUTF8(type);
  // WinFindResource takes the type before the name, the reverse of GetBinary's own order; 1033 is
  // the language id of US English.
  const WinResource* r = WinFindResource(module_, t.c_str(), n.c_str(), 0, 1033);
  if (!r) return false;
  bytes.assign(r->data, r->data + r->size);
  return true;
}

}  // namespace moxui::utility

namespace moxworkspace::workspace {

Workspace& Workspace::Main() {
  static Workspace workspace;
  return workspace;
}

}  // namespace moxworkspace::workspace
