// Footage files as Cairo surfaces: PNG through Cairo, JPEG through libjpeg-turbo.
#pragma once

#include <cairo.h>

#include <string>

namespace tessary::render {

// A new ARGB32 surface, or null when the file cannot be read; the caller destroys it. A JPEG file
// of CMYK or YCCK colour is shown as ink on white paper (platform/tessary/README.md). why, when
// given, says what the host does not read in a file it cannot show ("it is a JPEG image of 2
// colour components, ..."); it stays empty for a file that is damaged or not of its kind.
cairo_surface_t* ReadFootageSurface(const std::string& path, uint32_t file_type, std::string* why = nullptr);

}  // namespace tessary::render
