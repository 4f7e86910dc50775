// Motion blur as the host draws it: a layer whose motion blur switch is on, in a composition
// whose motion blur is enabled, is the average of its poses over the time the shutter is open.
#pragma once

#include <cairo.h>

#include <vector>

#include "platform/tessary/model/project.h"

namespace tessary::render {

bool MotionBlurred(const model::Layer& layer, const model::Composition& comp);

// The composition times of the poses of the frame at t: the middles of motion_blur_samples
// equal parts of the shutter's open time, which starts shutter_phase degrees from t (a frame
// lasts 360 degrees) and lasts shutter_angle degrees. Just t when the shutter angle is 0 or a
// time cannot be held.
std::vector<Z_Time> ShutterTimes(const model::Composition& comp, const Z_Time& t);

// The average of premultiplied ARGB32 surfaces of one size, rounded once at the end.
class SurfaceAverage {
 public:
  SurfaceAverage(int32_t width, int32_t height);
  void Add(cairo_surface_t* surface);
  cairo_surface_t* Result() const;  // a new surface, the caller's to destroy

 private:
  int32_t width_, height_;
  int count_ = 0;
  std::vector<double> sums_;  // four channels a pixel, in the surfaces' byte order
};

}  // namespace tessary::render
