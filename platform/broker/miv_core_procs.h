/* Procs of the broker's bootstrap and core interfaces.
 *
 * Each proc is looked up through the get-proc by (interface, selector, versioned proc name); the
 * names are given beside each type. Procs returning an MIVErrorHandle return 0 on success and a
 * new error reference (owned by the caller) on failure. All procs accept 0 handles where the
 * text says so; none throws.
 */
#ifndef PELAGON_PLATFORM_BROKER_MIV_CORE_PROCS_H
#define PELAGON_PLATFORM_BROKER_MIV_CORE_PROCS_H

#include "platform/broker/miv_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Bootstrap, interface "MIV"; selector and proc name are the proc's own name. ---- */

/* "MIVRegisterProcAddress": registers proc under (interfaceName, selector, procName).
 * Returns non-zero on success, 0 when a name is empty or the proc is 0 (then nothing changes).
 * A later registration of the same triple replaces the earlier one. */
typedef int32_t (*MIVRegisterProcAddressProc)(const char* interfaceName, const char* selector,
                                              const char* procName, MIVProcPtr proc);
/* "MIVReportError": hands a message of a program proc's failure to the broker's error log. */
typedef void (*MIVReportErrorProc)(const char* message);
/* "MIVUnregisterInterface": removes every proc registered under interfaceName and then advances
 * the unregister counter (also when nothing was registered under that name). */
typedef void (*MIVUnregisterInterfaceProc)(const char* interfaceName);
/* "MIVGetUnregisterCountAddr": address of the 32-bit unregister counter. The counter starts at
 * 1, never reads 0, and grows by one at every unregister; the address stays valid while the
 * broker library is loaded. */
typedef const int32_t* (*MIVGetUnregisterCountAddrProc)(void);
/* "MIVIsMultiThreaded": 0; the broker calls program procs on the caller's thread only. */
typedef int32_t (*MIVIsMultiThreadedProc)(void);

/* ---- "MIVContainerInterface" ---- */

/* NewFullContainer "MIVNewFullContainerV5Proc": a new container (one reference, in *out) whose
 * primary-instance record holds the texts of typeName and signature and the object; deleter
 * (may be 0) is called with object when the container dies. flags is kept; the last two
 * arguments are reserved (pass 0). Error when typeName or signature is 0. */
typedef MIVErrorHandle (*MIVNewFullContainerProc)(MIVContainerHandle* out, void* object,
                                                  MIVStringAtom typeName,
                                                  MIVClientDeleteProc deleter,
                                                  MIVStringAtom signature, uint32_t flags,
                                                  void* reserved1, void* reserved2);
/* NewContainer "MIVNewContainerV2Proc": a new container without instance of class signature. */
typedef MIVErrorHandle (*MIVNewContainerProc)(MIVContainerHandle* out, MIVStringAtom signature);
/* CloneContainer "MIVCloneContainerProc": a new container of the same class and interface stack
 * as source, without instances. */
typedef MIVErrorHandle (*MIVCloneContainerProc)(MIVContainerHandle* out,
                                                MIVContainerHandle source);
/* AddRef "MIVAddRefContainerV2Proc": non-zero on success; 0 for 0 or a handle that is not a
 * live container. */
typedef int32_t (*MIVContainerAddRefProc)(MIVContainerHandle container);
/* Release "MIVReleaseContainerProc": drops one reference; the container dies at 0 (its
 * instances' deleters run, newest first). 0 and unknown handles are ignored. */
typedef void (*MIVContainerReleaseProc)(MIVContainerHandle container);
/* DecrementWithoutDelete "MIVDecrementWithoutDeleteProc": drops one reference but keeps the
 * container alive at 0, so a maker can hand its container to a caller who then takes one. */
typedef void (*MIVDecrementWithoutDeleteProc)(MIVContainerHandle container);
/* DeleteUnownedContainer "MIVDeleteUnownedContainerProc": deletes a container whose count is 0. */
typedef void (*MIVDeleteUnownedContainerProc)(MIVContainerHandle container);
/* RegisterInterface "MIVRegisterInterfaceV2Proc": pushes interfaceName on the container's own
 * interface stack; its registered procs then take precedence over the class's methods. */
typedef MIVErrorHandle (*MIVRegisterInterfaceProc)(MIVContainerHandle container,
                                                   const char* interfaceName);
/* RegisterInstance "MIVRegisterInstanceV2Proc": attaches instance under typeName; deleter (may
 * be 0) runs when the container dies. */
typedef MIVErrorHandle (*MIVRegisterInstanceProc)(MIVContainerHandle container,
                                                  const char* typeName, void* instance,
                                                  MIVClientDeleteProc deleter);
/* GetMethod "MIVGetMethodV3Proc": the method (selector, procName) of the container, searched in
 * its interface stack from the top, then in its class. Not found: *out = 0 and an error when
 * required is non-zero, no error otherwise. */
typedef MIVErrorHandle (*MIVGetMethodProc)(MIVProcPtr* out, MIVContainerHandle container,
                                           MIVStringAtom selector, MIVStringAtom procName,
                                           int32_t required);
/* GetParentMethod "MIVGetParentMethodV2Proc": like GetMethod (not required), searching only
 * below interfaceName in the stack and then the class; *out = 0 when there is none. */
typedef MIVErrorHandle (*MIVGetParentMethodProc)(MIVProcPtr* out, MIVContainerHandle container,
                                                 const char* interfaceName,
                                                 const char* selector, const char* procName);
/* GetInstance "MIVGetInstanceProc": the instance attached under typeName, or 0. */
typedef void* (*MIVGetInstanceProc)(MIVContainerHandle container, const char* typeName);
/* NGetInstance "MIVNGetInstanceProc": the same by atom; error for an invalid container. */
typedef MIVErrorHandle (*MIVNGetInstanceProc)(void** out, MIVContainerHandle container,
                                              MIVStringAtom typeName);
/* GetSignature "MIVGetSignatureProc": the class signature atom (no reference added), or 0. */
typedef MIVStringAtom (*MIVGetSignatureProc)(MIVContainerHandle container);
/* DebugGetRefCountAddr "MIVGetRefCountAddrProc": address of the reference count, or 0. */
typedef const int32_t* (*MIVGetRefCountAddrProc)(MIVContainerHandle container);
/* GetOffsetToPrimaryInstance "MIVGetOffsetToPrimaryInstProc": byte offset of the
 * MIVPrimaryInstanceRecord from a container handle's address. */
typedef int32_t (*MIVGetOffsetToPrimaryInstanceProc)(void);

/* ---- "MIVErrorInterface" ---- */

/* NewError "MIVNewErrorProc": a new error (one reference); id is the error's ID, b and c are
 * kept. Texts may be 0 (taken as ""). */
typedef MIVErrorHandle (*MIVNewErrorProc)(const char* message, const char* component, int32_t id,
                                          int32_t b, int32_t c);
/* GetCoreError "MIVGetCoreErrorProc": the broker's immortal core errors: 0 the general error
 * (component "MIV", ID 0), 1 out of memory (component "KST", ID 1); 0 for other codes. The
 * result carries a reference like any other error (references to core errors never free). */
typedef MIVErrorHandle (*MIVGetCoreErrorProc)(int32_t code);
/* AddRef "MIVErrorAddRefProcV2": returns its argument; accepts 0. */
typedef MIVErrorHandle (*MIVErrorAddRefProc)(MIVErrorHandle error);
/* Release "MIVErrorReleaseProc": accepts 0. */
typedef void (*MIVErrorReleaseProc)(MIVErrorHandle error);
/* GetErrorMessage "MIVErrorGetMessageProc" and GetComponent "MIVErrorGetComponentProc": atoms
 * owned by the error (valid while it lives); 0 for error 0. */
typedef MIVStringAtom (*MIVErrorGetMessageProc)(MIVErrorHandle error);
typedef MIVStringAtom (*MIVErrorGetComponentProc)(MIVErrorHandle error);
/* GetID "MIVErrorGetIDProc": the error's ID; 0 for error 0. */
typedef int32_t (*MIVErrorGetIDProc)(MIVErrorHandle error);
/* GetErrorInfo "MIVGetErrorInfoProc": all three at once; atoms owned by the error. */
typedef void (*MIVGetErrorInfoProc)(MIVErrorHandle error, MIVStringAtom* message,
                                    MIVStringAtom* component, int32_t* id);

/* ---- "MIVMemoryInterface" ---- */

/* Alloc "MIVMemAllocProc": a block of at least size bytes, 16-byte aligned, or 0. */
typedef void* (*MIVMemAllocProc)(size_t size);
/* Realloc "MIVMemReallocProc": as C realloc; on 0 the old block is kept. */
typedef void* (*MIVMemReallocProc)(void* block, size_t size);
/* Free "MIVMemFreeProc": accepts 0. */
typedef void (*MIVMemFreeProc)(void* block);
/* GetBlockSize "MIVMemGetBlockSizeProc": the size asked for at allocation; 0 for 0. */
typedef size_t (*MIVMemGetBlockSizeProc)(void* block);

/* ---- "MIVStringInterface" ---- */

/* NewStringAtom "MIVNewStringAtomProc": the atom of text with one reference added; equal texts
 * give the same atom; 0 when text is 0 or memory is exhausted. */
typedef MIVStringAtom (*MIVNewStringAtomProc)(const char* text);
/* DeleteStringAtom "MIVDeleteStringAtomProc": drops one reference; accepts 0. */
typedef void (*MIVDeleteStringAtomProc)(MIVStringAtom atom);
/* GetCString "MIVGetCStringProc": the canonical text (same pointer for the same atom while it
 * lives); 0 for atom 0. */
typedef const char* (*MIVGetCStringProc)(MIVStringAtom atom);
/* AddRef "MIVAddRefStringAtomProc": returns its argument; accepts 0. */
typedef MIVStringAtom (*MIVStringAddRefProc)(MIVStringAtom atom);

/* ---- "MIVSharedBuffInterface" ---- */

typedef void (*MIVSharedBufferReleaseProc)(void* memory);
/* NewBuffer "MIVSharedBuffNewBufferV2Proc": a buffer of size bytes (one reference). With memory
 * 0 the broker allocates zeroed memory of its own; otherwise the buffer is over the caller's
 * memory and release(memory) is called (when release is non-zero) when the buffer dies.
 * reserved is kept. 0 when memory is exhausted. */
typedef MIVSharedBufferHandle (*MIVSharedBuffNewBufferProc)(uint32_t size, void* memory,
                                                             MIVSharedBufferReleaseProc release,
                                                             uintptr_t reserved);
/* DeleteUnowned "MIVSharedBuffDelUnownedProc": deletes a buffer nobody holds a reference to. */
typedef void (*MIVSharedBuffDeleteUnownedProc)(MIVSharedBufferHandle buffer);
typedef MIVSharedBufferHandle (*MIVSharedBuffAddRefProc)(MIVSharedBufferHandle buffer);
typedef void (*MIVSharedBuffReleaseProc)(MIVSharedBufferHandle buffer); /* accepts 0 */
typedef void* (*MIVSharedBuffGetBufferProc)(MIVSharedBufferHandle buffer);
typedef uint32_t (*MIVSharedBuffGetSizeProc)(MIVSharedBufferHandle buffer);

/* ---- "MIVStreamFactoryInterface" and the stream methods ---- */

typedef MIVErrorHandle (*MIVClientStreamReadProc)(void* object, int32_t* bytesRead, void* buffer,
                                                  int32_t count);
typedef MIVErrorHandle (*MIVClientStreamWriteProc)(void* object, const void* buffer,
                                                   int32_t count);
/* NewPositionableMemoryStream "MIVNewPositionableMemoryStreamProc": an empty, growing memory
 * stream of class "MIVPositionableMemoryStream" (simple, rewindable and positionable methods). */
typedef MIVErrorHandle (*MIVNewPositionableMemoryStreamProc)(MIVContainerHandle* out);
/* NewPositionableBufferStream "MIVNewPositionableBufferStreamProc": the same, holding a copy of
 * size bytes of data at position 0. */
typedef MIVErrorHandle (*MIVNewPositionableBufferStreamProc)(MIVContainerHandle* out,
                                                             const void* data, uint32_t size);
/* NewClientSimpleStream "MIVNewClientSimpleStreamProc": a stream of class
 * "MIVClientSimpleStream" whose Read and Write call read and write with object. From this call
 * on the broker owns object, also when the call fails: it calls deleter(object) once. */
typedef MIVErrorHandle (*MIVNewClientSimpleStreamProc)(MIVContainerHandle* out, void* object,
                                                       MIVClientStreamReadProc read,
                                                       MIVClientStreamWriteProc write,
                                                       MIVClientDeleteProc deleter);
/* Methods of stream containers (fetched with Container GetMethod). */
/* Read "MIVSimpleStreamReadProc": up to count bytes; *bytesRead = bytes read (0 at the end). */
typedef MIVErrorHandle (*MIVSimpleStreamReadMethod)(MIVContainerHandle stream, int32_t* bytesRead,
                                                    void* buffer, int32_t count);
/* Write "MIVSimpleStreamWriteProc": all count bytes or an error. */
typedef MIVErrorHandle (*MIVSimpleStreamWriteMethod)(MIVContainerHandle stream,
                                                     const void* buffer, int32_t count);
/* CreateIndependentlyRewindableStream / ...PositionableStream: a new stream over the same
 * bytes with a position of its own (one reference, in *out). */
typedef MIVErrorHandle (*MIVStreamCloneMethod)(MIVContainerHandle stream,
                                               MIVContainerHandle* out);
/* Rewind "MIVRewindableStreamRewindProc": position := 0. */
typedef MIVErrorHandle (*MIVRewindableStreamRewindMethod)(MIVContainerHandle stream);
/* Mark "MIVPositionableStreamMarkProc": *position := the current position. */
typedef MIVErrorHandle (*MIVPositionableStreamMarkMethod)(MIVContainerHandle stream,
                                                          uint64_t* position);
/* Seek "MIVPositionableStreamSeekProc": position := *position; error beyond the end. */
typedef MIVErrorHandle (*MIVPositionableStreamSeekMethod)(MIVContainerHandle stream,
                                                          const uint64_t* position);

/* ---- Data stores (methods of program or broker containers) ---- */

/* GetBlock "MIVDataStoreGetBlockProcV2": the block at *offset, or the past-the-end answer. The
 * receiver owns one reference to the owner. */
typedef MIVErrorHandle (*MIVDataStoreGetBlockMethod)(uintptr_t* owner, MIVBlockOwnerRefProc* ref,
                                                     const void** data, uint32_t* length,
                                                     MIVContainerHandle store,
                                                     const uint64_t* offset);
/* GetSize "MIVSizedDataStoreGetSizeProc": the store's size in bytes. */
typedef MIVErrorHandle (*MIVSizedDataStoreGetSizeMethod)(MIVContainerHandle store,
                                                         uint64_t* size);
/* "MIVPersistDataStoreInterface" New "MIVNewPersistDataStoreProc": a store of class
 * "MIVPersistDataStore" holding its own copy of every byte that dataStore hands out (read at
 * once through its GetBlock method), answering GetBlock and GetSize itself. */
typedef MIVErrorHandle (*MIVNewPersistDataStoreProc)(MIVContainerHandle* out,
                                                     MIVContainerHandle dataStore);

/* ---- "MIVProgressInterface" ---- */

/* Program callbacks: update returns non-zero to ask the engine to stop; release is called once
 * when the progress object dies. */
typedef int32_t (*MIVProgressUpdateCallback)(void* object, float fraction, int32_t a, int32_t b);
typedef void (*MIVProgressReleaseCallback)(void* object);
/* NewNullProgress "MIVProgressNewNullProgressProc": a progress object that ignores updates. */
typedef MIVProgressHandle (*MIVProgressNewNullProgressProc)(void);
/* NewClientProgress "MIVProgressNewClientProgressProc": one reference; 0 when update is 0 or
 * memory is exhausted (then release is not called: the object stays the caller's). */
typedef MIVProgressHandle (*MIVProgressNewClientProgressProc)(void* object,
                                                              MIVProgressUpdateCallback update,
                                                              MIVProgressReleaseCallback release);
typedef MIVProgressHandle (*MIVProgressAddRefProc)(MIVProgressHandle progress);
typedef void (*MIVProgressReleaseProc)(MIVProgressHandle progress); /* accepts 0 */
/* Update "MIVProgressUpdateProc": forwards to the client's update; non-zero = stop. */
typedef int32_t (*MIVProgressUpdateProc)(MIVProgressHandle progress, float fraction, int32_t a,
                                         int32_t b);

#ifdef __cplusplus
}
#endif

#endif
