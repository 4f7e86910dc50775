// Graphics engine objects made from the program's own code: the program hands the engine a
// client object and procs; the engine calls the procs back with the object first. Every proc
// runs inside the error barrier, so nothing the client throws reaches the engine.
#pragma once

#include <cstdint>
#include <memory>

#include "engines/core/container.h"
#include "engines/core/miv_memory.h"
#include "engines/core/streams.h"
#include "engines/grv/grv_clients.h"
#include "platform/broker/grv_client_procs.h"

namespace MIV_T_NMT {

struct GRVEPSContainerTag;
struct GRVPrintPSResInfoTag;
struct GRVOPITag;
struct GRVVirtualImageIteratorTag;
struct GRVVirtualImageTag;

class CGRVOPI : public TMIVContainerBase<GRVOPITag> {
 public:
  using TMIVContainerBase<GRVOPITag>::TMIVContainerBase;
};

class CGRVPrintPSResInfoClient;

// The program's EPS object. type_ is what the engine's GetType reads.
class GRVEPSClientObject : public CMIVVirtualClientBase {
 public:
  explicit GRVEPSClientObject(int32_t type) noexcept : type_(type) {}
  virtual bool PlayArtwork(CGRVPort& port) = 0;
  virtual int32_t GetInjectionType() = 0;
  virtual CGRVPrintPSResInfoClient GetEPSResourceServer() = 0;
  virtual CGRVOPI GetOPI() = 0;
  // The holder of a stream container (empty = none).
  virtual MIVContainerBaseGeneric GetFontPSStream() = 0;
  virtual void InjectEPSContent(CMIVSimpleStream& stream, MIVContainerHandle value) = 0;
  virtual bool PlayEPS(CGRVGStatePort& port) = 0;
  int32_t Type() const noexcept { return type_; }

 private:
  int32_t type_;
};

// The program's PostScript-resource-information object: operations 1 to 10.
class GRVPrintPSResInfoClientObject : public CMIVVirtualClientBase {
 public:
  virtual intptr_t FontNeeded(intptr_t a, intptr_t b) = 0;
  virtual intptr_t FontSupplied(intptr_t a, intptr_t b) = 0;
  virtual intptr_t ProcNeeded(intptr_t a, intptr_t b) = 0;
  virtual intptr_t ProcSupplied(intptr_t a, intptr_t b) = 0;
  virtual intptr_t Ink(intptr_t a, intptr_t b, intptr_t c) = 0;
  virtual intptr_t NInk(intptr_t a, intptr_t b, intptr_t c) = 0;
  virtual intptr_t RGBColor(intptr_t a, intptr_t b, intptr_t c, intptr_t d) = 0;
  virtual intptr_t CMYKCustomColor(intptr_t a, intptr_t b, intptr_t c, intptr_t d) = 0;
  virtual intptr_t CMYKProcessColor(intptr_t a, intptr_t b, intptr_t c, intptr_t d) = 0;
  virtual intptr_t ProcessColorsUsed(intptr_t a, intptr_t b) = 0;
};

// The procs handed to the engine (exposed so that their barriers can be checked directly).
namespace GRVEPSClientProcs {
MIVErrorHandle GetType(void* client, int32_t* out);
MIVErrorHandle PlayArtwork(void* client, MIVContainerHandle port);
MIVErrorHandle GetInjectionType(void* client, int32_t* out);
MIVErrorHandle GetEPSResourceServer(void* client, MIVContainerHandle* out);
MIVErrorHandle GetOPI(void* client, MIVContainerHandle* out);
MIVErrorHandle GetFontPSStream(void* client, MIVContainerHandle* out);
MIVErrorHandle InjectEPSContent(void* client, MIVContainerHandle stream, MIVContainerHandle value);
MIVErrorHandle PlayEPS(void* client, MIVContainerHandle port);
// Deletes the client object through its virtual destructor when non-null.
void Delete(void* client);
// Releases the container given first; returns 0. Nothing references it.
MIVErrorHandle ReleaseContainer(MIVContainerHandle container, void*, void*);
}  // namespace GRVEPSClientProcs

// NewEPSClient over object: the new container (one reference for the caller), or 0 when the
// interface is unavailable, and then the object is deleted, so it is never lost.
MIVContainerHandle GRVNewEPSClient(GRVEPSClientObject* object);
// NewPrintPSResInfoClient over object, alike.
MIVContainerHandle GRVNewPrintPSResInfoClient(GRVPrintPSResInfoClientObject* object);

class CGRVPrintPSResInfoClient : public TMIVContainerBase<GRVPrintPSResInfoTag> {
 public:
  CGRVPrintPSResInfoClient() noexcept = default;
  // Takes a reference and looks the methods up ("invalid container" when refused).
  explicit CGRVPrintPSResInfoClient(MIVContainerHandle container);
  // Makes a new container over object (adopting the factory's reference).
  explicit CGRVPrintPSResInfoClient(GRVPrintPSResInfoClientObject* object);
  virtual ~CGRVPrintPSResInfoClient() = default;
  CGRVPrintPSResInfoClient(const CGRVPrintPSResInfoClient&) = default;
  CGRVPrintPSResInfoClient& operator=(const CGRVPrintPSResInfoClient&) = default;
  // The program object behind a container this program made, else 0.
  GRVPrintPSResInfoClientObject* GetClient() const;
  intptr_t Call(int32_t selector, intptr_t a, intptr_t b, intptr_t c, intptr_t d) const;
  // The container's methods by name, in slot order.
  virtual intptr_t FontNeeded(intptr_t a, intptr_t b) { return Call(0, a, b, 0, 0); }
  virtual intptr_t FontSupplied(intptr_t a, intptr_t b) { return Call(1, a, b, 0, 0); }
  virtual intptr_t ProcNeeded(intptr_t a, intptr_t b) { return Call(2, a, b, 0, 0); }
  virtual intptr_t ProcSupplied(intptr_t a, intptr_t b) { return Call(3, a, b, 0, 0); }
  virtual intptr_t Ink(intptr_t a, intptr_t b, intptr_t c) { return Call(4, a, b, c, 0); }
  virtual intptr_t NInk(intptr_t a, intptr_t b, intptr_t c) { return Call(5, a, b, c, 0); }
  virtual intptr_t RGBColor(intptr_t a, intptr_t b, intptr_t c, intptr_t d) {
    return Call(6, a, b, c, d);
  }
  virtual intptr_t CMYKCustomColor(intptr_t a, intptr_t b, intptr_t c, intptr_t d) {
    return Call(7, a, b, c, d);
  }
  virtual intptr_t CMYKProcessColor(intptr_t a, intptr_t b, intptr_t c, intptr_t d) {
    return Call(8, a, b, c, d);
  }
  virtual intptr_t ProcessColorsUsed(intptr_t a, intptr_t b) { return Call(9, a, b, 0, 0); }

 private:
  MIVVTabRef methods_;
};

class CGRVEPSClient : public TMIVContainerBase<GRVEPSContainerTag> {
 public:
  // Hands object to the engine and holds the new container ("invalid container" when the
  // interface is unavailable; the object is then deleted).
  explicit CGRVEPSClient(GRVEPSClientObject* object);
  // Over an existing EPS container (a reference is taken).
  explicit CGRVEPSClient(MIVContainerHandle container);
  virtual ~CGRVEPSClient() = default;
  virtual bool PlayArtwork(MIVContainerHandle port);
  virtual bool PlayEPS(MIVContainerHandle port);
  int32_t GetType() const;
  int32_t GetInjectionType() const;
  CGRVPrintPSResInfoClient GetEPSResourceServer() const;
  CGRVOPI GetOPI() const;
  // The containers handed out are taken with a reference of the wrapper's own.
  // The font stream as a broker stream (none = null).
  std::unique_ptr<CMIVSimpleStream> GetFontPSStream() const;
  void InjectEPSContent(const MIVContainerBaseGeneric& stream,
                        const MIVContainerBaseGeneric& value) const;

 private:
  void InitMethods();
  MIVContainerHandle GetContainer(int32_t selector) const;
  MIVVTabRef methods_;
};

}  // namespace MIV_T_NMT
