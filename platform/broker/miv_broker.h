/* Entry of the broker stand-in library (libmivbroker.so).
 *
 * The host owns the broker: it loads this library and hands MIVBrokerGetProc to plug-ins as
 * their broker access. The broker and its stand-in engines (graphics "GRV", colour "CLX", font
 * "TL") are registered when the library is loaded; everything runs on the host's thread.
 */
#ifndef PELAGON_PLATFORM_BROKER_MIV_BROKER_H
#define PELAGON_PLATFORM_BROKER_MIV_BROKER_H

#include "platform/broker/miv_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The get-proc (see MIVGetProcPtr): 0 for names the broker does not have. */
MIVProcPtr MIVBrokerGetProc(const char* interfaceName, const char* selector,
                            const char* procName);

#ifdef __cplusplus
}
#endif

#endif
