/*
 * Value-initialises a settings record, which zeroes the numbers and nulls the statistics pointer.
 */
#include "mp3/front/core_settings.h"

namespace mp3 {

void core_settings_clear(CoreSettings& settings) { settings = CoreSettings{}; }

}  // namespace mp3
