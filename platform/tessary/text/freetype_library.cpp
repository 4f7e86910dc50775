/*
 * Starts FreeType on the first call; later calls return that same result, even null.
 */
#include "platform/tessary/text/freetype_library.h"

namespace tessary::text {

FT_Library HostFreeTypeLibrary() {
  static FT_Library library = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l)) l = nullptr;
    return l;
  }();
  return library;
}

}  // namespace tessary::text
