// Names of the engine procs the stand-in engines register, generated from the client's tables.
#pragma once

#include <cstddef>

namespace miv_broker {

struct StandInProcName {
  const char* interfaceName;
  const char* selector;
  const char* procName;
};

extern const StandInProcName kGRVStandInNames[];
extern const size_t kGRVStandInNameCount;
// Per-class method lists (interfaceName is the list's name).
extern const StandInProcName kGRVStandInMethodNames[];
extern const size_t kGRVStandInMethodNameCount;
extern const StandInProcName kTLStandInMethodNames[];
extern const size_t kTLStandInMethodNameCount;
extern const StandInProcName kCLXStandInMethodNames[];
extern const size_t kCLXStandInMethodNameCount;
extern const StandInProcName kTLStandInNames[];
extern const size_t kTLStandInNameCount;
extern const StandInProcName kCLXStandInNames[];
extern const size_t kCLXStandInNameCount;

}  // namespace miv_broker
