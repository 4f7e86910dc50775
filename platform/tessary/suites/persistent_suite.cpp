// The Persistent Data suite over the host's preferences file.
#include <cstring>

#include "platform/tessary/host/host_state.h"
#include "platform/tessary/host/preferences.h"
#include "platform/tessary/suites/suite_tables.h"

namespace tessary::suites {
namespace {

// The application's preferences are the only blob; its handle is the preferences object.
QXGP_PersistentBlobH AppBlob() { return reinterpret_cast<QXGP_PersistentBlobH>(&host::Prefs()); }

QXErr GetApplicationBlob(QXGP_PersistentBlobH* blob) {
  if (!blob) return QX_ERR_PARAMETER;
  *blob = AppBlob();
  return QX_ERR_NONE;
}

QXErr GetString(QXGP_PersistentBlobH blob, const char* section, const char* key, const char* default_value,
                uint32_t buf_size, char* result, uint32_t* actual_size) {
  // The blob handle is only compared with the one AppBlob gives, not used to reach data, so a
  // foreign handle is refused. A zero-sized buffer could not even hold a terminator.
  if (blob != AppBlob() || !section || !key || !result || buf_size == 0) return QX_ERR_PARAMETER;
  // A missing key yields the caller's default, or an empty string when that is null; the default
  // is not stored.
  const std::string value =
      host::Prefs().Get(section, key).value_or(default_value ? std::string(default_value) : std::string());
  host::CopyName(value, result, buf_size);
  // The size includes the terminator: "abc" reports 4. With a buffer of 3 the call returns
  // QX_ERR_BUFFER, but the size is set first, so the caller can retry with enough room.
  if (actual_size) *actual_size = static_cast<uint32_t>(value.size() + 1);
  return value.size() + 1 > buf_size ? QX_ERR_BUFFER : QX_ERR_NONE;
}

// Lets a caller tell a stored value from the default that GetString would fall back on.
QXErr DoesKeyExist(QXGP_PersistentBlobH blob, const char* section, const char* key, uint8_t* exists) {
  if (blob != AppBlob() || !section || !key || !exists) return QX_ERR_PARAMETER;
  *exists = host::Prefs().Get(section, key).has_value() ? 1 : 0;
  return QX_ERR_NONE;
}

// Set's result tests true on failure, hence the order of the two error codes in the return.
QXErr SetString(QXGP_PersistentBlobH blob, const char* section, const char* key, const char* value) {
  if (blob != AppBlob() || !section || !key || !value) return QX_ERR_PARAMETER;
  // The host's side tells the user of the failure (SettingsFailure, host_control.h).
  return host::Prefs().Set(section, key, value) ? QX_ERR_FILE : QX_ERR_NONE;
}

}  // namespace

const QXGP_PersistentDataSuite1* PersistentDataSuite() {
  static const QXGP_PersistentDataSuite1 suite = [] {
    auto s = FilledWithUnsupported<QXGP_PersistentDataSuite1>();
    s.GetApplicationBlob = &GetApplicationBlob;
    s.DoesKeyExist = &DoesKeyExist;
    s.GetString = &GetString;
    s.SetString = &SetString;
    return s;
  }();
  return &suite;
}

}  // namespace tessary::suites
