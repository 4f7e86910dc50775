#include "mp3/front/core_link.h"

namespace mp3 {
namespace {
const CoreCalls* g_core = nullptr;
}  // namespace

const CoreCalls* core_link() { return g_core; }
void core_link_install(const CoreCalls* calls) { g_core = calls; }

}  // namespace mp3
