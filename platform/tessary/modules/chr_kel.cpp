// Modules CHR (text checks) and KEL (the file-format module registry).
#include "platform/tessary/host_file_formats.h"
#include <cstring>

#include "platform/tessary/mod_chr.h"
#include "platform/tessary/mod_kel.h"
#include "platform/tessary/mod_q.h"

QX_API QXErr CHR_IsDBCSafeMode(uint8_t* safe) {
  if (!safe) return QX_ERR_PARAMETER;
  *safe = 1;
  return QX_ERR_NONE;
}

QX_API QXErr CHR_IsValidText(const char* text, uint8_t* valid) {
  if (!text || !valid) return QX_ERR_PARAMETER;
  *valid = 1;
  for (int32_t i = 0; text[i]; ++i)
    if (Q_CharByte(text, i) == Q_CharKind_INVALID) *valid = 0;
  return QX_ERR_NONE;
}

// A module's signature is its file type; switched-off modules answer KEL_NO_MODULE.
QX_API QXErr KEL_GetSigFromType(uint32_t file_type, int32_t, int32_t, int32_t, KEL_ModuleSig* sig) {
  if (!sig) return QX_ERR_PARAMETER;
  *sig = tessary::FileFormatModuleInstalled(file_type) ? static_cast<KEL_ModuleSig>(file_type) : KEL_NO_MODULE;
  return QX_ERR_NONE;
}
