/*
 * Joins two views of a library already loaded in this process: the load address from the dynamic
 * loader, and the object symbols from the file on disk. The constructor takes the address first,
 * then parses the ELF sections into a list of demangled names. Both lookups scan that list in
 * table order and add or subtract the load address to move between symbol values and real
 * addresses.
 */
#include "tests/plugin/support/library_symbols.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace pelagon::testing {
namespace {

// A name that does not demangle, such as a plain C one, is kept as it is. The text is allocated
// with malloc, so it needs free, which also accepts null.
std::string Demangled(const char* name) {
  int status = 0;
  char* text = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string out = status == 0 && text ? text : name;
  std::free(text);
  return out;
}

template <typename T>
bool Read(const std::vector<char>& file, size_t offset, T* out) {
  // Subtracting only after the first test keeps the comparison from wrapping for a huge offset.
  if (offset > file.size() || file.size() - offset < sizeof(T)) return false;
  std::memcpy(out, file.data() + offset, sizeof(T));
  return true;
}

}  // namespace

LibrarySymbols::LibrarySymbols(const std::string& path) {
  // RTLD_NOLOAD gives a handle only for a library already resident, so a second copy is never
  // brought in.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(handle, nullptr) << path << " is not loaded";
  if (handle == nullptr) return;
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map) base_ = map->l_addr;
  dlclose(handle);  // only the reference RTLD_NOLOAD took
  ReadSymbols(path);
  EXPECT_FALSE(objects_.empty()) << path << " has no symbol table";
}

void LibrarySymbols::ReadSymbols(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Elf64_Ehdr header{};
  // A failed ASSERT returns from this function only; the constructor then goes on to its own check
  // of the list.
  ASSERT_TRUE(Read(file, 0, &header) && std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
              header.e_ident[EI_CLASS] == ELFCLASS64)
      << path;
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  for (size_t i = 0; i < sections.size(); ++i)
    ASSERT_TRUE(Read(file, header.e_shoff + i * header.e_shentsize, &sections[i])) << path;
  for (const Elf64_Shdr& table : sections) {
    // For a symbol table, sh_link is the index of the section holding its names.
    if (table.sh_type != SHT_SYMTAB || table.sh_link >= sections.size()) continue;
    const Elf64_Shdr& strings = sections[table.sh_link];
    for (size_t at = 0; at + sizeof(Elf64_Sym) <= table.sh_size; at += sizeof(Elf64_Sym)) {
      Elf64_Sym symbol{};
      ASSERT_TRUE(Read(file, table.sh_offset + at, &symbol)) << path;
      if (ELF64_ST_TYPE(symbol.st_info) != STT_OBJECT || symbol.st_name >= strings.sh_size)
        continue;
      const char* name = file.data() + strings.sh_offset + symbol.st_name;
      objects_.push_back({symbol.st_value, symbol.st_size, Demangled(name)});
    }
  }
}

void* LibrarySymbols::Object(const std::string& name) const {
  for (const Symbol& s : objects_)
    if (s.name == name) return reinterpret_cast<void*>(base_ + s.value);
  return nullptr;
}

std::string LibrarySymbols::ObjectAt(const void* address) const {
  const uintptr_t a = reinterpret_cast<uintptr_t>(address);
  // An address below the base would wrap round in the unsigned subtraction below.
  if (a < base_) return "";
  // The range is half open: with value 0x200 and size 8, offset 0x207 matches and 0x208 does not.
  // A symbol of size 0 matches nothing.
  for (const Symbol& s : objects_)
    if (a - base_ >= s.value && a - base_ < s.value + s.size) return s.name;
  return "";
}

}  // namespace pelagon::testing
