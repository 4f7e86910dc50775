// Refresh functions of the font engine's tables: each reloads its interface's table when the
// table is stale (the loader's result is not looked at) and returns its argument unchanged, for
// code about to read procs through a table it already holds. The text factories and the
// PostScript font generator factory refresh their tables this way (tl_factories.cpp), and so
// do the font client's download calls before they use a generator's procs
// (fonts/classic/tl_download.cpp); nothing reads the other five tables through a held pointer.
#pragma once

#include "engines/core/proc_tables.h"
#include "engines/generated/tl_tables.h"

template <typename T>
T RefreshTLTable(MIVProcTable& table, T value) {
  MIVRefreshIfStale(table);
  return value;
}

template <typename T>
T RefreshTLNewTextInterface(T value) {
  return RefreshTLTable(gTLNewTextInterfaceTable, value);
}
template <typename T>
T RefreshTLPSFontGeneratorInterface(T value) {
  return RefreshTLTable(gTLPSFontGeneratorInterfaceTable, value);
}
template <typename T>
T RefreshTLGDICacheInterface(T value) {
  return RefreshTLTable(gTLGDICacheInterfaceTable, value);
}
template <typename T>
T RefreshTLNewTextListInterface(T value) {
  return RefreshTLTable(gTLNewTextListInterfaceTable, value);
}
template <typename T>
T RefreshTLNewTextWithCTMListInterface(T value) {
  return RefreshTLTable(gTLNewTextWithCTMListInterfaceTable, value);
}
template <typename T>
T RefreshTLNewPSEmitterInterface(T value) {
  return RefreshTLTable(gTLNewPSEmitterInterfaceTable, value);
}
template <typename T>
T RefreshTLFeatureHarvestInterface(T value) {
  return RefreshTLTable(gTLFeatureHarvestInterfaceTable, value);
}
