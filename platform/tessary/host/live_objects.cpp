/*
 * Keeps the sets of live lists, handles and file specs, each made on first use, and gathers their
 * sizes with those of other registries into one snapshot. An object left in a set shows up as a
 * count that does not return to its earlier value.
 */
#include "platform/tessary/host/live_objects.h"
#include "platform/tessary/host/footage_specs.h"
#include "platform/tessary/host/render_objects.h"

#include "platform/tessary/suites/memory_handles.h"
#include "platform/tessary/suites/references.h"

namespace tessary::host {

LiveSet<ARR_ListOpaque>& Lists() {
  static LiveSet<ARR_ListOpaque> set;
  return set;
}

LiveSet<Q_HandleOpaque>& QHandles() {
  static LiveSet<Q_HandleOpaque> set;
  return set;
}

LiveSet<STOR_FileSpecOpaque>& FileSpecs() {
  static LiveSet<STOR_FileSpecOpaque> set;
  return set;
}

}  // namespace tessary::host

namespace tessary {
namespace host {
extern int tracked_objects;
}

LiveCounts CurrentLiveCounts() {
  LiveCounts c;
  c.handles = host::QHandles().size();
  c.mem_handles = suites::MemBlocks().size();
  c.effect_refs = suites::Refs().effects.size();
  c.mask_refs = suites::Refs().masks.size();
  c.streams = suites::Refs().streams.size();
  c.outline_values = suites::Refs().outlines.size();
  c.file_specs = host::FileSpecs().size();
  // Only built frame specs are counted. A footage item's own spec stays registered after use and
  // would otherwise look like one not given back.
  c.seq_specs = host::BuiltSeqSpecs().size();
  c.lists = host::Lists().size();
  c.tracked_objects = host::tracked_objects;
  c.render_objects = host::LiveRenderObjects();
  return c;
}

}  // namespace tessary
