// Host suites for code running inside an effect call: acquired and released by name and version
// through the input record's basic suite, with failures reported back in the output record.
#pragma once

#include <cstdint>

#include "platform/tessary/effect_call.h"

namespace composer {

using EffectInData = EF_InData;
using EffectOutData = EF_OutData;

// The only error the helpers make themselves.
constexpr QXErr kSuiteError = 516;

// 0 with *suite set when the host lent the suite; otherwise 516, the output record asks the
// host to show message (or "Not able to acquire QXFX Suite." for null) and *suite stays null.
QXErr SuiteAcquire(const EffectInData* in, EffectOutData* out, const char* name, int32_t version,
                   const char* message, const void** suite);
// 0 whenever the input record has a basic suite, whatever the host answers; otherwise 516 with
// message (default "Not able to release QXFX Suite.").
QXErr SuiteRelease(const EffectInData* in, EffectOutData* out, const char* name, int32_t version,
                   const char* message);

// Names the effect's options button through "EF Effect UI Suite": the acquisition's error, or
// the suite's answer.
QXErr CallEffectUISuite(const EffectInData* in, EffectOutData* out, const char* text);
// Runs the first operation of "QX Plugin Helper Suite2": the acquisition's error, else the
// operation's answer when it is not 0, else the release's.
QXErr CallPluginHelperSuite(const EffectInData* in, EffectOutData* out);

}  // namespace composer
