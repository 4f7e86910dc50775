// A loaded shared library seen through its own symbol table (.symtab): where its static objects
// are and which of them an address inside it belongs to. The plug-in keeps every symbol but its
// entry local, so the dynamic loader cannot name them; the file's symbol table still does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pelagon::testing {

class LibrarySymbols {
 public:
  // path: a library this process has loaded already. Fails the test when it is not loaded or
  // its file has no symbol table.
  explicit LibrarySymbols(const std::string& path);
  // The static object of that demangled name (for instance "MIV_T_NMT::GRVCCOKeys()::keys"),
  // or null.
  void* Object(const std::string& name) const;
  // The demangled name of the static object that address lies in, or "".
  std::string ObjectAt(const void* address) const;

 private:
  // The object symbols of the library file.
  void ReadSymbols(const std::string& path);
  struct Symbol {
    uintptr_t value;  // relative to the load address
    size_t size;
    std::string name;
  };
  std::vector<Symbol> objects_;
  uintptr_t base_ = 0;
};

}  // namespace pelagon::testing
