// How the program's client objects and containers pass to the graphics engine: shared by the
// client makers of this folder.
#pragma once

#include "engines/core/core_calls.h"
#include "engines/core/registration.h"

namespace MIV_T_NMT {

// A container handed out leaves the program's holder without being deleted; whoever receives it
// takes a reference of its own (so a container only the holder had is not lost in between).
inline MIVContainerHandle HandOut(MIVContainerBaseGeneric& holder) {
  MIVContainerHandle c = holder.Container();
  if (c != nullptr) {
    miv_core::ContainerDecrementWithoutDelete(c);
    holder.Detach();
  }
  return c;
}

// The factory table that get_table answers, or 0 when the engine lacks it. The object is the
// program's until the engine takes it, so it is deleted on every way that does not reach the
// engine.
template <typename Object, typename GetTable>
MIVTableRef TableOrDelete(Object* object, GetTable get_table) {
  MIVTableRef table;
  try {
    table = get_table();
  } catch (...) {
    delete object;
    throw;
  }
  if (table == nullptr) delete object;
  return table;
}

}  // namespace MIV_T_NMT
