/* Test controls of the broker stand-in. They let tests reach the error paths of broker clients
 * (a missing interface or proc, a failing proc, exhausted memory) and check that clients leave
 * no object behind. Not part of the broker's interface to plug-ins.
 */
#ifndef PELAGON_PLATFORM_BROKER_MIV_BROKER_TEST_H
#define PELAGON_PLATFORM_BROKER_MIV_BROKER_TEST_H

#include "platform/broker/miv_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Removes every proc of interfaceName (kept aside for MIVBrokerTestReregister) and advances the
 * unregister counter, as the bootstrap MIVUnregisterInterface does. */
void MIVBrokerTestUnregister(const char* interfaceName);
/* Registers again what MIVBrokerTestUnregister or MIVBrokerTestRemoveProc put aside. */
void MIVBrokerTestReregister(const char* interfaceName);
/* Removes one proc (put aside) and advances the unregister counter. Returns 0 when absent. */
int32_t MIVBrokerTestRemoveProc(const char* interfaceName, const char* selector);
/* From now on the proc named procName fails: procs returning an error handle return a new
 * error (message, component, id); others return their failure value (0 or false). */
void MIVBrokerTestFailProc(const char* procName, const char* message, const char* component,
                           int32_t id);
/* MIVRegisterProcAddress refuses registrations of procName from now on. */
void MIVBrokerTestRefuseRegistration(const char* procName);
/* The next count broker allocations (memory blocks, atoms, shared buffers, progress objects,
 * containers) fail. */
void MIVBrokerTestFailAllocations(int32_t count);
/* The next count allocations of memory blocks (Memory Alloc) fail; atoms, containers and the other
 * objects are still made. */
void MIVBrokerTestFailBlockAllocations(int32_t count);
/* Undoes every FailProc, RefuseRegistration, FailAllocations and FailBlockAllocations. */
void MIVBrokerTestClearFailures(void);

/* A new graphics-state port of the graphics engine (one reference for the caller): it keeps
 * option bits, a graphics-state stack (matrix, colour server, line width, alpha) and a path in
 * device coordinates, and draws nowhere. Its class answers every Port and GStatePort method. */
MIVErrorHandle MIVBrokerTestNewGStatePort(MIVContainerHandle* out);

/* Live objects of each kind (core errors not counted). */
int32_t MIVBrokerTestLiveContainers(void);
int32_t MIVBrokerTestLiveBlocks(void);
int32_t MIVBrokerTestLiveAtoms(void);
int32_t MIVBrokerTestLiveErrors(void);
int32_t MIVBrokerTestLiveSharedBuffers(void);
int32_t MIVBrokerTestLiveProgress(void);
int32_t MIVBrokerTestLiveProfiles(void); /* colour-engine profiles */
/* The four-character code of a live colour-engine profile (a CLXProfileHandle), 0 when it is
 * not live. */
int32_t MIVBrokerTestProfileCode(void* profile);
/* Number of get-proc lookups so far (found or not). */
int32_t MIVBrokerTestLookupCount(void);
/* Messages handed to MIVReportError: count, the n-th (0 first; "" out of range), and clear. */
int32_t MIVBrokerTestReportedCount(void);
const char* MIVBrokerTestReported(int32_t n);
void MIVBrokerTestClearReported(void);
/* Reference count of a live container, error or atom; -1 when it is not live. */
int32_t MIVBrokerTestContainerRefs(MIVContainerHandle container);
int32_t MIVBrokerTestErrorRefs(MIVErrorHandle error);
int32_t MIVBrokerTestAtomRefs(MIVStringAtom atom);

#ifdef __cplusplus
}
#endif

#endif
