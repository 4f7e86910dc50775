// Writes the plug-in's property list resource (one file per language) at build time.
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/tessary/pipl.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_pipl OUT.pipl CATEGORY\n");
    return 2;
  }
  const tessary::PiplInfo info{QXGP_PIPL_KIND_GENERAL, "Pelagon", argv[2], "GPMain_Nox", 0x00010000, 0};
  const std::vector<unsigned char> bytes = tessary::EncodePipl(info);
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return out ? 0 : 1;
}
