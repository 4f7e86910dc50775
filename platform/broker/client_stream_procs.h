/* Rewindable and positionable streams over a program's own stream object, beside the simple
 * one of miv_core_procs.h: the broker calls the procs with the object first. */
#ifndef PELAGON_PLATFORM_BROKER_CLIENT_STREAM_PROCS_H
#define PELAGON_PLATFORM_BROKER_CLIENT_STREAM_PROCS_H

#include <stdint.h>

#include "platform/broker/miv_core_procs.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A new stream over the same bytes with a position of its own (one reference, in *out). */
typedef MIVErrorHandle (*MIVClientStreamCloneProc)(void* object, MIVContainerHandle* out);
typedef MIVErrorHandle (*MIVClientStreamRewindProc)(void* object);
typedef MIVErrorHandle (*MIVClientStreamMarkProc)(void* object, uint64_t* position);
typedef MIVErrorHandle (*MIVClientStreamSeekProc)(void* object, const uint64_t* position);

/* NewClientRewindableStream "MIVNewClientRewindableStreamProc": a stream of class
 * "MIVClientRewindableStream" (simple and rewindable methods). Ownership of object as for
 * NewClientSimpleStream: the broker's from the call on, also when the call fails. */
typedef MIVErrorHandle (*MIVNewClientRewindableStreamProc)(
    MIVContainerHandle* out, void* object, MIVClientStreamReadProc read,
    MIVClientStreamWriteProc write, MIVClientStreamCloneProc createRewindable,
    MIVClientStreamRewindProc rewind, MIVClientDeleteProc deleter);
/* NewClientPositionableStream "MIVNewClientPositionableStreamProc": a stream of class
 * "MIVClientPositionableStream" (simple, rewindable and positionable methods), alike. */
typedef MIVErrorHandle (*MIVNewClientPositionableStreamProc)(
    MIVContainerHandle* out, void* object, MIVClientStreamReadProc read,
    MIVClientStreamWriteProc write, MIVClientStreamCloneProc createRewindable,
    MIVClientStreamRewindProc rewind, MIVClientStreamCloneProc createPositionable,
    MIVClientStreamMarkProc mark, MIVClientStreamSeekProc seek, MIVClientDeleteProc deleter);

#ifdef __cplusplus
}
#endif

#endif
