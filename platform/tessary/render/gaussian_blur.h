// The host's blur, used for feathered masks and blurred text: a Gaussian whose radius is the
// blur's extent. A radius r spreads each pixel over r pixels to each side (standard deviation
// r / 3, the kernel cut there), so a hard edge fades over r pixels on either side and stays half
// covered on the edge itself.
#pragma once

#include <cairo.h>

namespace tessary::render {

// Standard deviation of the Gaussian of a blur radius.
inline double BlurSigma(double radius) { return radius / 3.0; }

// Blurs an image surface (A8, or ARGB32 with premultiplied colour) in place, radius_x pixels
// along rows and radius_y along columns; beyond the surface lies transparency. A radius of 0 or
// less leaves that direction alone. Radii above 48 pixels are drawn as three box blurs of the
// Gaussian's spread, within about 2 % of it, so that a large blur costs no more than a small one.
void GaussianBlur(cairo_surface_t* surface, double radius_x, double radius_y);

}  // namespace tessary::render
