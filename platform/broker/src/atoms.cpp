// Interned string atoms: one atom per distinct text, reference counted, canonical text pointer.
#include "platform/broker/src/broker_internal.h"

namespace miv_broker {

// The handle's address is looked up in liveAtoms before anything is read through it, so a handle
// whose atom is gone gives null.
Atom* FromHandle(MIVStringAtom handle) {
  if (handle == nullptr) return nullptr;
  Atom* atom = reinterpret_cast<Atom*>(handle);
  return S().liveAtoms.count(atom) != 0 ? atom : nullptr;
}

// The first call with "abc" makes an atom with refs 1; a second returns the same atom with refs 2,
// and it then takes two ReleaseAtom calls to remove it.
Atom* NewAtom(const char* text) {
  if (text == nullptr) return nullptr;
  auto found = S().atoms.find(text);
  if (found != S().atoms.end()) {
    ++found->second->refs;
    return found->second;
  }
  // Checked only for a text not yet interned, so known texts still get their atom while
  // allocations are set to fail.
  if (AllocationFails()) return nullptr;
  Atom* atom = new Atom();
  atom->refs = 1;
  atom->text = text;
  S().atoms.emplace(atom->text, atom);
  S().liveAtoms.insert(atom);
  return atom;
}

void AddRefAtom(Atom* atom) {
  if (atom) ++atom->refs;
}

void ReleaseAtom(Atom* atom) {
  if (atom == nullptr || --atom->refs > 0) return;
  // The key is read from the atom, so both entries go before the delete; a leftover one would let
  // NewAtom or FromHandle return freed memory.
  S().atoms.erase(atom->text);
  S().liveAtoms.erase(atom);
  delete atom;
}

namespace {

MIVStringAtom NewStringAtom(const char* text) {
  if (ArmedFailure("MIVNewStringAtomProc")) return nullptr;
  return ToHandle(NewAtom(text));
}

void DeleteStringAtom(MIVStringAtom handle) {
  // The check keeps a stray release from freeing memory that is not an atom.
  ReleaseAtom(FromHandle(handle));
}

const char* GetCString(MIVStringAtom handle) {
  Atom* atom = FromHandle(handle);
  return atom ? atom->text.c_str() : nullptr;
}

MIVStringAtom AddRefStringAtom(MIVStringAtom handle) {
  AddRefAtom(FromHandle(handle));
  return handle;
}

}  // namespace

void RegisterStringInterface() {
  const char* i = "MIVStringInterface";
  Register(i, "NewStringAtom", "MIVNewStringAtomProc", P(&NewStringAtom));
  Register(i, "DeleteStringAtom", "MIVDeleteStringAtomProc", P(&DeleteStringAtom));
  Register(i, "GetCString", "MIVGetCStringProc", P(&GetCString));
  Register(i, "AddRef", "MIVAddRefStringAtomProc", P(&AddRefStringAtom));
}

}  // namespace miv_broker
