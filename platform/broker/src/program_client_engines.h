// The graphics engine stand-in's factories of objects made from a plug-in's own code.
#pragma once

namespace miv_broker {
// Registers NewEPSClient and NewPrintPSResInfoClient with their container classes, and the
// virtual-image factories, which make nothing and dispose of the object handed over.
void RegisterProgramClientEngines();
}  // namespace miv_broker
