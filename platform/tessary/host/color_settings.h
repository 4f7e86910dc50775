// The host's side of colour settings and shared colour-engine profiles, shared by module KEL's
// colour settings and its JPEG module.
#pragma once

#include "platform/tessary/mod_kel_color.h"
#include "platform/tessary/model/project.h"

struct MID_CLX_ProfileOpaque {
  CLXProfileHandle clx = nullptr;  // one colour-engine reference, for all shares
  int shares = 1;
};

struct KEL_ColorSettingsOpaque {
  const tessary::model::Item* item = nullptr;  // whose colour-profile pool the settings use
  MID_CLX_ProfileOpaque* profile = nullptr;     // one share, or none
  int32_t linear_light = 0;
  bool in_working_space = true;
};

namespace tessary::host {

KEL_ColorSettingsOpaque* FindColorSettings(KEL_ColorSettingsH settings);
// A live copy holding its own share of the profile; null when out of memory.
KEL_ColorSettingsOpaque* CopyColorSettings(const KEL_ColorSettingsOpaque& settings);
void DisposeColorSettings(KEL_ColorSettingsOpaque* settings);  // null is accepted
int LiveColorObjects();  // colour settings and profiles not yet given back

}  // namespace tessary::host
