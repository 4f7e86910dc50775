/* Basic types of the component-interface broker's binary interface.
 *
 * Every broker object is reached through a handle. Handles are distinct opaque pointer types
 * (pointer-sized on every platform), so a container can never be passed where an error is
 * expected; 0 (nullptr) always means "none". Every handle type except the primary-instance
 * record is reference counted by the broker.
 */
#ifndef PELAGON_PLATFORM_BROKER_MIV_TYPES_H
#define PELAGON_PLATFORM_BROKER_MIV_TYPES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct MIVContainerOpaque* MIVContainerHandle;       /* a broker object */
typedef struct MIVErrorOpaque* MIVErrorHandle;               /* an error; 0 = success */
typedef struct MIVStringAtomOpaque* MIVStringAtom;           /* an interned text */
typedef struct MIVSharedBufferOpaque* MIVSharedBufferHandle; /* memory shared with engines */
typedef struct MIVProgressOpaque* MIVProgressHandle;         /* a progress receiver */

/* Generic proc address as handed out by the get-proc; cast to the proc's own type to call. */
typedef void (*MIVProcPtr)(void);

/* The one function the host hands over. interfaceName, selector and procName are NUL-terminated;
 * the version of a proc lives only in procName, so the lookup is strict: a proc registered as
 * "XProcV2" is not found as "XProc" or "XProcV3". Returns 0 when the broker has no such proc. */
typedef MIVProcPtr (*MIVGetProcPtr)(const char* interfaceName, const char* selector,
                                    const char* procName);

/* Deleter of a program object attached to a container; called once when the container dies. */
typedef void (*MIVClientDeleteProc)(void* object);

/* Record the broker keeps inside every container, at container address plus the offset that the
 * Container proc GetOffsetToPrimaryInstance returns. Both texts are canonical atom texts (making
 * an atom of such a text and asking for its text gives back the same pointer). */
typedef struct MIVPrimaryInstanceRecord {
  const char* typeName;  /* type name of the primary instance, or 0 */
  const char* signature; /* class signature of the container, or 0 */
  void* instance;        /* program object attached at creation, or 0 */
} MIVPrimaryInstanceRecord;

/* Data blocks handed out by data stores. The owner is pointer-sized: it is usually an address.
 * The reference function is called as fn(owner, 1) to take and fn(owner, 0) to drop a
 * reference. A past-the-end answer is owner = all bits set, fn 0, data 0, length 0. */
typedef void (*MIVBlockOwnerRefProc)(uintptr_t owner, int32_t add);
#define MIV_PAST_THE_END_OWNER (~(uintptr_t)0)

#ifdef __cplusplus
}
#endif

#endif
