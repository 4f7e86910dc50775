/*
 * Holds the pointer through which core calls are looked up, so a replacement affects every later
 * core_link call.
 */
#include "mp3/front/core_link.h"

namespace mp3 {
namespace {

// These wrappers select the overloads that detect the processor themselves.
int32_t real_init(int32_t version, int32_t* library_version) { return core_api_init(version, library_version); }
int32_t real_open(CoreHandle* handle, const CoreSettings* settings) { return core_api_open(handle, settings); }

const CoreCalls kRealCore = {real_init, real_open, core_api_close, core_api_encode_granule, core_api_info};
const CoreCalls* g_core = &kRealCore;

}  // namespace

const CoreCalls* core_link() { return g_core; }
// Only the pointer is kept, so the record must outlive its use.
void core_link_install(const CoreCalls* calls) { g_core = calls != nullptr ? calls : &kRealCore; }

}  // namespace mp3
