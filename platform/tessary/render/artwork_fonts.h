// The faces the renderer draws artwork text with: FreeType faces of the files fontconfig finds
// for a family (as the host's text engine uses), made into Cairo font faces.
#pragma once

#include <cairo.h>

#include <string>

namespace tessary::render {

// The face for `family`, DejaVu Sans when it is "" or not installed, kept for the process's life
// as the host keeps its font list; null when no font file can be found or opened.
cairo_font_face_t* ArtworkFontFace(const std::string& family);

}  // namespace tessary::render
