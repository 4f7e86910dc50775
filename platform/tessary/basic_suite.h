// The basic suite: how a plug-in reaches every other suite of the host. Suites are plain structs of
// function pointers, fetched by name and version and given back with the same name and version.
#pragma once

#include "platform/tessary/qx_types.h"

#define QXSP_BASIC_SUITE "QXSP Basic Suite"
#define QXSP_BASIC_SUITE_VERSION 1

typedef struct QXSP_BasicSuite1 {
  // AcquireSuite(name, version, out suite)
  //   Before: name is a zero-terminated suite name, suite is not null.
  //   After: *suite points to the suite's function table, valid until the matching ReleaseSuite;
  //   on failure *suite is null.
  //   Returns 0, QX_ERR_MISSING_SUITE when the host has no such suite at that version (or it is
  //   switched off), QX_ERR_PARAMETER for a null argument.
  QXErr (*AcquireSuite)(const char* name, int32_t version, const void** suite);

  // ReleaseSuite(name, version): gives back one acquisition made under exactly this name and
  // version. Returns 0, or QX_ERR_PARAMETER when nothing is held under that name and version
  // (the host logs the unbalanced release).
  QXErr (*ReleaseSuite)(const char* name, int32_t version);
} QXSP_BasicSuite1;
