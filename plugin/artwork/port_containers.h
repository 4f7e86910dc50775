// The container calls the drawing ports make on the engine's port objects: their own interface
// pushed on the port, their state attached to it, and the port's own methods found below it.
#pragma once

#include "platform/broker/miv_types.h"

namespace pelagon::artwork {

// Container RegisterInterface; the broker's error is thrown.
void RegisterPortInterface(MIVContainerHandle port, const char* interfaceName);
// Container RegisterInstance (deleter may be null); the broker's error is thrown.
void RegisterPortInstance(MIVContainerHandle port, const char* typeName, void* instance,
                          MIVClientDeleteProc deleter);
// Container GetInstance by its text: the attached object, or null (also when not connected).
void* FindPortInstance(MIVContainerHandle port, const char* typeName) noexcept;
// Container GetParentMethod below interfaceName: the port's own method, or null when it has
// none; the broker's error is thrown.
MIVProcPtr FindParentMethod(MIVContainerHandle port, const char* interfaceName,
                            const char* selector, const char* procName);
// Container DecrementWithoutDelete: hands a made container to its caller.
void DecrementWithoutDelete(MIVContainerHandle port) noexcept;

}  // namespace pelagon::artwork
