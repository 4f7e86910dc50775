// Module KEL: the host's file-format modules. A module registers itself under a file type; a
// plug-in asks for its signature before using it.
#pragma once

#include "platform/tessary/qx_types.h"

typedef int32_t KEL_ModuleSig;
#define KEL_NO_MODULE ((KEL_ModuleSig)0x80000000)

// *sig is the signature of the module that writes file_type, or KEL_NO_MODULE when none is
// installed (which is not an error). index: -1 for the first module; flags, reserved: 0.
QX_API QXErr KEL_GetSigFromType(uint32_t file_type, int32_t index, int32_t flags, int32_t reserved, KEL_ModuleSig* sig);
