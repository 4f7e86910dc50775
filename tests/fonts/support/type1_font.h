// A small PostScript Type 1 font written by hand (glyphs .notdef and A, eexec- and
// charstring-encrypted as the Type 1 format requires), for tests of fonts that are neither
// TrueType nor CFF.
#pragma once

#include <filesystem>
#include <string>

// The font's text (PFA form); FamilyName "Pelagon Test One", FontName "PelagonTestOne".
std::string Type1FontText();

// Writes the font into a new temporary folder and removes the folder again when it ends.
class Type1FontFile {
 public:
  Type1FontFile();
  ~Type1FontFile();
  Type1FontFile(const Type1FontFile&) = delete;
  Type1FontFile& operator=(const Type1FontFile&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::filesystem::path dir_;
  std::string path_;
};
