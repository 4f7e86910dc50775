// Shared buffers: broker objects over a piece of memory, handed to engines.
#pragma once

#include "engines/core/proc_tables.h"
#include "platform/broker/miv_core_procs.h"

// Loads the SharedBuff table; "Missing Interface" when it cannot be loaded.
MIVTableRef EnsureMIVSharedBuffInterface();

// A new buffer (one reference for the caller); std::bad_alloc when the broker returns none.
// Until the broker has returned a buffer, the pair {memory, release} is the client's: when the
// interface is missing or no buffer comes back, release(memory) runs (both non-zero) before
// the exception leaves.
MIVSharedBufferHandle MIVNewSharedBuffer(uint32_t size, void* memory,
                                         MIVSharedBufferReleaseProc release, uintptr_t reserved);
