// Version checks of the host modules.
#include "platform/tessary/mod_versions.h"

#include "platform/tessary/host_control.h"

namespace {

// One list shared by the checks of all modules, in order of calls. It grows with each check until
// ClearVersionChecks empties it.
std::vector<tessary::VersionCheck>& Checks() {
  static std::vector<tessary::VersionCheck> checks;
  return checks;
}

// The request is logged before it is judged, so refused ones are listed too. The API word must
// match exactly, while the minimum version may be equal to or lower than the module's.
QXErr Check(const char* module, uint32_t api_word, int32_t min_version, int32_t module_version) {
  Checks().push_back({module, api_word, min_version});
  if (api_word != QX_MODULE_API_WORD) return QX_ERR_VERSION;
  return min_version <= module_version ? QX_ERR_NONE : QX_ERR_VERSION;
}

}  // namespace

QX_API QXErr CHR_CheckVersions(uint32_t a, int32_t v) { return Check("CHR", a, v, CHR_MODULE_VERSION); }
QX_API QXErr Q_CheckVersions(uint32_t a, int32_t v) { return Check("Q", a, v, Q_MODULE_VERSION); }
QX_API QXErr STOR_CheckVersions(uint32_t a, int32_t v) { return Check("STOR", a, v, STOR_MODULE_VERSION); }
QX_API QXErr G_CheckVersions(uint32_t a, int32_t v) { return Check("G", a, v, G_MODULE_VERSION); }
QX_API QXErr HV_CheckVersions(uint32_t a, int32_t v) { return Check("HV", a, v, HV_MODULE_VERSION); }
QX_API QXErr Z_CheckVersions(uint32_t a, int32_t v) { return Check("Z", a, v, Z_MODULE_VERSION); }
QX_API QXErr KEL_CheckVersions(uint32_t a, int32_t v) { return Check("KEL", a, v, KEL_MODULE_VERSION); }
QX_API QXErr ORB_CheckVersions(uint32_t a, int32_t v) { return Check("ORB", a, v, ORB_MODULE_VERSION); }

namespace tessary {

// This refers to the live list, not a copy: a later check may move its elements, and clearing
// empties it for the holder as well.
const std::vector<VersionCheck>& VersionChecks() { return Checks(); }
void ClearVersionChecks() { Checks().clear(); }

}  // namespace tessary
