// Version checks of the host modules. A plug-in states the interface it was built for (the API
// word) and the oldest module version it can work with; the check answers 0 when this host's
// module is at least that new.
//   api_word: QX_MODULE_API_WORD; any other value gives QX_ERR_VERSION.
//   min_version: the oldest acceptable version; a newer module is always accepted.
#pragma once

#include "platform/tessary/qx_types.h"

#define QX_MODULE_API_WORD 0x13A70001u

// The versions this host's modules have.
enum {
  CHR_MODULE_VERSION = 3,
  Q_MODULE_VERSION = 61,
  STOR_MODULE_VERSION = 39,
  G_MODULE_VERSION = 18,
  HV_MODULE_VERSION = 20,
  Z_MODULE_VERSION = 2,
  KEL_MODULE_VERSION = 51,
  ORB_MODULE_VERSION = 263,
};

QX_API QXErr CHR_CheckVersions(uint32_t api_word, int32_t min_version);
QX_API QXErr Q_CheckVersions(uint32_t api_word, int32_t min_version);
QX_API QXErr STOR_CheckVersions(uint32_t api_word, int32_t min_version);
QX_API QXErr G_CheckVersions(uint32_t api_word, int32_t min_version);
QX_API QXErr HV_CheckVersions(uint32_t api_word, int32_t min_version);
QX_API QXErr Z_CheckVersions(uint32_t api_word, int32_t min_version);
QX_API QXErr KEL_CheckVersions(uint32_t api_word, int32_t min_version);
QX_API QXErr ORB_CheckVersions(uint32_t api_word, int32_t min_version);
