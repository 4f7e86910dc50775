/* Graphics engine objects made from a program's own code: the program hands the engine a client
 * object and procs, and the engine calls the procs back with that object first. Each proc
 * returns 0 for success or a new error (one reference for the engine).
 */
#ifndef PELAGON_PLATFORM_BROKER_GRV_CLIENT_PROCS_H
#define PELAGON_PLATFORM_BROKER_GRV_CLIENT_PROCS_H

#include <stdint.h>

#include "platform/broker/miv_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* EPS client procs, in the order handed to NewEPSClient. */
typedef MIVErrorHandle (*GRVEPSClientGetTypeProc)(void* client, int32_t* out);
typedef MIVErrorHandle (*GRVEPSClientPlayProc)(void* client, MIVContainerHandle port);
typedef MIVErrorHandle (*GRVEPSClientGetInjectionTypeProc)(void* client, int32_t* out);
typedef MIVErrorHandle (*GRVEPSClientGetContainerProc)(void* client, MIVContainerHandle* out);
typedef MIVErrorHandle (*GRVEPSClientInjectProc)(void* client, MIVContainerHandle stream,
                                                 MIVContainerHandle value);

/* NewEPSClient "GRVNewEPSClientProcV4": a new EPS container over client (one reference for the
 * caller), or 0. The engine calls deleter(client) when the container dies; from this call on
 * the client object is the engine's. Procs: GetType, PlayArtwork, GetInjectionType,
 * GetEPSResourceServer, GetOPI, GetFontPSStream, InjectEPSContent, PlayEPS. */
typedef MIVContainerHandle (*GRVNewEPSClientProc)(
    void* client, GRVEPSClientGetTypeProc getType, GRVEPSClientPlayProc playArtwork,
    GRVEPSClientGetInjectionTypeProc getInjectionType,
    GRVEPSClientGetContainerProc getEPSResourceServer, GRVEPSClientGetContainerProc getOPI,
    GRVEPSClientGetContainerProc getFontPSStream, GRVEPSClientInjectProc injectEPSContent,
    GRVEPSClientPlayProc playEPS, MIVClientDeleteProc deleter);

/* Methods of an EPS container (GRVEPSContainerMethods), the container first. */
typedef MIVErrorHandle (*GRVEPSContainerGetWordMethod)(MIVContainerHandle c, int32_t* out);
typedef MIVErrorHandle (*GRVEPSContainerPlayMethod)(MIVContainerHandle c, MIVContainerHandle port);
typedef MIVErrorHandle (*GRVEPSContainerGetContainerMethod)(MIVContainerHandle c,
                                                            MIVContainerHandle* out);
typedef MIVErrorHandle (*GRVEPSContainerInjectMethod)(MIVContainerHandle c,
                                                      MIVContainerHandle stream,
                                                      MIVContainerHandle value);

/* PostScript-resource-information client: ten procs forwarding to the client's operations
 * with up to four word arguments, result passed back unchanged. */
typedef intptr_t (*GRVPrintPSResInfoClientProc)(void* client, intptr_t a, intptr_t b, intptr_t c,
                                                intptr_t d);
/* NewPrintPSResInfoClient "GRVNewPrintPSResInfoClientProc": the new container, or 0. */
typedef MIVContainerHandle (*GRVNewPrintPSResInfoClientProc)(
    void* client, const GRVPrintPSResInfoClientProc procs[10], MIVClientDeleteProc deleter);
/* GetClient of a GRVPrintPSResInfo container: the client object behind it when deleter is the
 * one it was made with, else 0. */
typedef void* (*GRVPrintPSResInfoGetClientMethod)(MIVContainerHandle c,
                                                  MIVClientDeleteProc deleter);

/* Virtual-image producer procs. */
typedef MIVErrorHandle (*GRVVirtualImageProduceProc)(void* producer, MIVContainerHandle* image,
                                                     int32_t a, int32_t b, int32_t c, int32_t d,
                                                     MIVContainerHandle* iterator, int32_t value,
                                                     int32_t* out);
typedef MIVErrorHandle (*GRVVirtualImageGetContainerProc)(void* object, MIVContainerHandle* out);
/* NewVirtualImageProducer "GRVNewVirtualImageProducerProcV2": the new container, or 0. */
typedef MIVContainerHandle (*GRVNewVirtualImageProducerProc)(
    void* producer, GRVVirtualImageProduceProc produce, GRVVirtualImageGetContainerProc second,
    GRVVirtualImageGetContainerProc third, MIVClientDeleteProc deleter);
/* NewVirtualImageIterator "GRVNewVirtualImageIteratorProc": the new container, or 0. */
typedef MIVContainerHandle (*GRVNewVirtualImageIteratorProc)(
    void* iterator, GRVVirtualImageGetContainerProc next, MIVClientDeleteProc deleter);
/* NewVirtualImageTile "GRVNewVirtualImageTileProcV2": the new container, or 0. */
typedef MIVContainerHandle (*GRVNewVirtualImageTileProc)(intptr_t a, intptr_t b);
/* Methods of a virtual-image iterator (GetTile, GetTileImage). */
typedef MIVErrorHandle (*GRVVirtualImageIteratorGetMethod)(MIVContainerHandle c,
                                                           MIVContainerHandle* out);

/* Flattener events: a record of twenty 32-bit words whose words 4 to 8 hold the procs below. */
typedef MIVErrorHandle (*GRVFlatEventImageProc)(MIVContainerHandle image, void* handler,
                                                uint8_t* out);
typedef MIVErrorHandle (*GRVFlatEventValueProc)(int32_t value, void* handler, uint8_t* out);
typedef MIVErrorHandle (*GRVFlatEventGetProc)(void* handler, MIVContainerHandle* out);
typedef MIVErrorHandle (*GRVFlatEventValueGetProc)(int32_t value, void* handler,
                                                   MIVContainerHandle* out);
typedef MIVErrorHandle (*GRVFlatEventPaintGetProc)(int32_t value, MIVContainerHandle paint,
                                                   void* handler, MIVContainerHandle* out);

/* The flattener events record: words 4 to 8 are the event procs, the rest 0. Words are
 * pointer-sized here, since they hold proc addresses. */
typedef struct GRVFlattenerEventsRecord {
  uintptr_t words[20];
} GRVFlattenerEventsRecord;
/* SetFlattenerEventsHandler20 "GRVFlatSettingsSetFlattenerEventsHandler20Proc". */
typedef MIVErrorHandle (*GRVFlatSettingsSetFlattenerEventsHandler20Proc)(
    MIVContainerHandle settings, const GRVFlattenerEventsRecord* record, void* handler);

#ifdef __cplusplus
}
#endif

#endif
