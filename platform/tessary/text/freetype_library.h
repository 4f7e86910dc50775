#pragma once
// The host's one FreeType library, opened on first use and kept for the process's life, as the
// faces made from it are (text engine fonts, artwork text faces).
#include <ft2build.h>
#include FT_FREETYPE_H

namespace tessary::text {

// Null when FreeType cannot be started.
FT_Library HostFreeTypeLibrary();

}  // namespace tessary::text
