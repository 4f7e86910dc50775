// Footage files as Cairo surfaces: PNG through Cairo, JPEG through libjpeg-turbo.
#pragma once

#include <cairo.h>

#include <string>

namespace tessary::render {

// A new ARGB32 surface, or null when the file cannot be read; the caller destroys it.
cairo_surface_t* ReadFootageSurface(const std::string& path, uint32_t file_type);

}  // namespace tessary::render
