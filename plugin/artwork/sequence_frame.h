// Which artwork file a Drafton item shows at a frame: the footage's own file, or for a still
// sequence the file of the frame at the layer's source time; and whether that is other artwork
// than the item showed before (through the change indicator the host keeps in the footage's
// record).
#pragma once

#include <optional>

#include "engines/grv/grv_clients.h"
#include "platform/tessary/mod_dymp.h"
#include "plugin/display_list.h"
#include "plugin/suite_table.h"

namespace pelagon::artwork {

// *missing: the file is not there or does not read as artwork (the host then renders its
// placeholder). *list: the file's recording with a reference of the exporter's own, unless
// missing. *record: the footage's own record. *sequence_spec: the frame spec built of a still
// sequence, else null; set as soon as it is built, also when a later step fails, and given back
// by the caller (KEL_DisposeSeqSpec). *frame: the sequence's frame, -1 for footage of one file.
QXErr ResolveStillSequenceFrame(const SuiteTable* suites, const RenderItem& item, const Z_Time& time, bool* missing,
                                std::optional<MIV_T_NMT::CGRVDisplayListPort>* list, D_YMp_FootageRecord* record,
                                KEL_SeqSpecH* sequence_spec, int32_t* frame);

// Whether the item shows other artwork at time than when it was last converted. The host's change
// indicator belongs to the footage: it tells whether the footage shows another file than at the
// frame spec built before, which another layer showing the sequence at another frame may have
// built. So the item's own last frame is built first, and the indicator then compares the file
// the item shows now with the one it showed. A footage of one file never changes during an
// export.
QXErr DraftonItemChanged(const SuiteTable* suites, const RenderItem& item, const Z_Time& time, bool* changed);

}  // namespace pelagon::artwork
