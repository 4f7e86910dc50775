// Blocks of the Memory suite.
#pragma once

#include <string>
#include <vector>

#include "platform/tessary/host/host_state.h"

namespace tessary::suites {

struct MemBlock {
  std::vector<unsigned char> bytes;
  std::string name;
  int locks = 0;
};

host::LiveSet<MemBlock>& MemBlocks();

}  // namespace tessary::suites
