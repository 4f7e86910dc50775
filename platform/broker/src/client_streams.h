// Client rewindable and positionable streams of the broker stand-in.
#pragma once

#include "platform/broker/client_stream_procs.h"

namespace miv_broker {
// Declares the calls that wrap a plug-in's object and procs in a stream container; the object
// passes to the broker with the call, so a given deleter runs on it even when an error comes back.
MIVErrorHandle NewClientRewindableStream(MIVContainerHandle* out, void* object,
                                         MIVClientStreamReadProc read,
                                         MIVClientStreamWriteProc write,
                                         MIVClientStreamCloneProc createRewindable,
                                         MIVClientStreamRewindProc rewind,
                                         MIVClientDeleteProc deleter);
// A proc may be null; the matching method then answers with an error.
MIVErrorHandle NewClientPositionableStream(
    MIVContainerHandle* out, void* object, MIVClientStreamReadProc read,
    MIVClientStreamWriteProc write, MIVClientStreamCloneProc createRewindable,
    MIVClientStreamRewindProc rewind, MIVClientStreamCloneProc createPositionable,
    MIVClientStreamMarkProc mark, MIVClientStreamSeekProc seek, MIVClientDeleteProc deleter);
// The methods of the two stream classes.
void RegisterClientStreamMethods();
}  // namespace miv_broker
