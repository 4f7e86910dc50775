// Motion blur as the host draws it: a layer whose motion blur switch is on, in a composition
// whose motion blur is enabled, is the average of its poses over the time the shutter is open.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "platform/tessary/model/project.h"

namespace tessary::render {

bool MotionBlurred(const model::Layer& layer, const model::Composition& comp);

// How far from the frame's time each pose lies, in seconds: the middles of motion_blur_samples
// equal parts of the shutter's open time, which starts shutter_phase degrees from the frame's
// time (a frame of the composition lasts 360 degrees) and lasts shutter_angle degrees. {0} when
// the shutter angle is 0.
std::vector<double> ShutterOffsets(const model::Composition& comp);

// t moved by seconds, held to a millionth of a second or finer (t itself when that cannot be held).
Z_Time ShiftedTime(const Z_Time& t, double seconds);

// The average of premultiplied ARGB32 surfaces of one size, rounded once at the end.
class SurfaceAverage {
 public:
  SurfaceAverage(int32_t width, int32_t height);
  void Add(cairo_surface_t* surface);
  cairo_surface_t* Result() const;  // a new surface, the caller's to destroy

 private:
  int32_t width_, height_;
  uint32_t count_ = 0;
  std::vector<uint32_t> sums_;  // four channels a pixel, in the surfaces' byte order
};

}  // namespace tessary::render
