// The plug-in module's handle, kept by DllMain; resources are found through it.
#pragma once

#include "platform/win/module.h"

namespace pelagon {

WinModuleH GetModuleHandleOfPlugin();

}  // namespace pelagon
