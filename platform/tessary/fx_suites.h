// Effect-side suites and the text suite that hands the plug-in its access to the component
// interface broker.
#pragma once

#include "platform/tessary/gp_suites.h"

// "EF Path Data Suite" version 1, "EF QX Adv App Suite" version 1, "EF Param Utils Suite" version 1:
// acquired by plug-ins while they work with effects; no operation is offered yet.
#define EF_PATH_DATA_SUITE "EF Path Data Suite"
#define EF_PATH_DATA_SUITE_VERSION 1
#define EF_QX_ADV_APP_SUITE "EF QX Adv App Suite"
#define EF_QX_ADV_APP_SUITE_VERSION 1
#define EF_PARAM_UTILS_SUITE "EF Param Utils Suite"
#define EF_PARAM_UTILS_SUITE_VERSION 1

// ---- "QXFX Text MIV Suite" version 1 ----
#define QXFX_TEXT_MIV_SUITE "QXFX Text MIV Suite"
#define QXFX_TEXT_MIV_SUITE_VERSION 1
typedef struct QXFX_TextMIVSuite1 {
  // 0: the broker's get-proc function, valid until the host shuts down. *access is null when the
  // host runs no broker (tessary::SetBrokerAccessEnabled); the call still succeeds then.
  // QX_ERR_PARAMETER when access is null.
  QXErr (*GetMIVAccess)(QXFX_MIVGetProcFunc* access);
} QXFX_TextMIVSuite1;
