#include "platform/tessary/render/artwork_fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <cairo-ft.h>

#include <map>

#include "platform/broker/tl_stand_in.h"
#include "platform/tessary/text/freetype_library.h"

namespace tessary::render {
namespace {

FT_Library Library() { return text::HostFreeTypeLibrary(); }

// Cairo may keep a font face in its caches after the last reference is given back, so the
// FreeType face goes with the Cairo face, never before it.
const cairo_user_data_key_t kFaceKey{};

void DoneFace(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }

// The host's sans-serif face, also for a family that is not installed (as the font engine
// substitutes it).
constexpr const char* kDefaultFamily = "DejaVu Sans";

cairo_font_face_t* OpenFace(const std::string& family) {
  char path[4096];
  FT_Face face = nullptr;
  const bool found = (!family.empty() && TLStandInFindFontFile(family.c_str(), nullptr, path, sizeof path)) ||
                     TLStandInFindFontFile(kDefaultFamily, "Book", path, sizeof path);
  if (!found || !Library() || FT_New_Face(Library(), path, 0, &face)) return nullptr;
  cairo_font_face_t* made = cairo_ft_font_face_create_for_ft_face(face, 0);
  if (cairo_font_face_status(made) != CAIRO_STATUS_SUCCESS ||
      cairo_font_face_set_user_data(made, &kFaceKey, face, &DoneFace) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(made);
    FT_Done_Face(face);
    return nullptr;
  }
  return made;
}

}  // namespace

cairo_font_face_t* ArtworkFontFace(const std::string& family) {
  static std::map<std::string, cairo_font_face_t*> faces;
  auto found = faces.find(family);
  if (found == faces.end()) found = faces.emplace(family, OpenFace(family)).first;
  return found->second;
}

}  // namespace tessary::render
