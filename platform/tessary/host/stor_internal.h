// What other parts of the host need to know of STOR specs.
#pragma once

#include <string>

#include "platform/tessary/mod_stor.h"

namespace tessary::host {

std::string SpecPath(STOR_FileSpecH spec);   // where its bytes are; empty for an unknown spec

}  // namespace tessary::host
