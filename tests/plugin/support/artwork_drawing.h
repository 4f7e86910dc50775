// Small drawings recorded by the engine, as the host's importer records artwork: a builder over
// a recording port that calls its methods as the engine's own playback would.
#pragma once

#include <initializer_list>
#include <vector>

#include "platform/broker/grv_port_procs.h"
#include "platform/broker/grv_procs.h"
#include "platform/broker/grv_stand_in.h"

namespace pelagon::testing {

class Drawing {
 public:
  Drawing();
  ~Drawing();
  Drawing(const Drawing&) = delete;
  Drawing& operator=(const Drawing&) = delete;
  MIVContainerHandle Port() const { return port_; }

  Drawing& Rect(float x, float y, float w, float h);
  Drawing& Triangle(float x, float y, float size);
  Drawing& Fill();
  Drawing& EOFill();
  Drawing& Stroke(float width);
  Drawing& Clip();
  Drawing& Alpha(float alpha);
  Drawing& Blend(int32_t mode);
  Drawing& BeginGroup();
  Drawing& EndGroup();
  Drawing& Dash(std::initializer_list<float> lengths);
  Drawing& Gray(float g);
  Drawing& Rgb(float r, float g, float b);
  Drawing& Cmyk(float c, float m, float y, float k);
  Drawing& Lab(float l, float a, float b);
  // A two-stop axial RGB shading from red to blue as the colour server.
  Drawing& AxialGradient();
  // The shading painted over the clip.
  Drawing& ShadingFill();
  Drawing& Text(const char* text);
  Drawing& Comment(const char* text);
  Drawing& Save();
  Drawing& Restore();

 private:
  Drawing& Paint(int32_t family, std::vector<float> values);
  Drawing& Server(MIVContainerHandle paint);  // takes the reference
  template <typename F, typename... A>
  void Call(const char* selector, const char* procName, A... args);

  MIVContainerHandle port_ = nullptr;
  MIVContainerHandle shading_ = nullptr;
};

}  // namespace pelagon::testing
