// Layers of Drafton artwork: the artwork's recording optionally flattened, checked by the
// checking port and converted by the converting port into a movie clip of one shape per fill and
// stroke; artwork that does not convert (or is missing) becomes a host render instead.
#pragma once

#include "engines/grv/grv_clients.h"
#include "plugin/artwork/sequence_frame.h"
#include "plugin/frame_pass/frame_pass.h"

class SwfMovieClip;

namespace pelagon::artwork {

// The item's converted clip (in item->character, no fill) or its bitmap fill.
QXErr ExportDraftonItem(const FramePassContext& context, RenderItem* item);

// The correction from the artwork's page units (y upward) to the layer's pixels (y downward from
// the top left corner of the bounds): applied before the layer's matrix. bounds: the host's four
// 16.16 values (left, bottom, right, top), already in host order.
void ArtworkCorrection(const int32_t bounds[4], QXGP_Matrix4* correction);
QXErr GetArtworkBounds(const RenderItem& item, int32_t bounds[4]);

// Steps of the export, each a host error code.
QXErr FlattenDraftonArtwork(const SuiteTable* suites, QXGP_LayerH layer,
                            const MIV_T_NMT::CGRVDisplayListPort& artwork, const float bounds[4],
                            MIV_T_NMT::CGRVDisplayListPort* flattened);
QXErr AnalyzeDraftonArtwork(const SuiteTable* suites, ExportReport* report,
                            const MIV_T_NMT::CGRVDisplayListPort& artwork, int32_t wanted_layer,
                            bool* convertible);
QXErr TranslateDraftonArtwork(const FramePassContext& context, RenderItem* item,
                              const MIV_T_NMT::CGRVDisplayListPort& artwork, int32_t wanted_layer,
                              SwfMovieClip** clip);

// The comment callback of the play: the layer comments of the recording switch drawing on for
// the wanted layer and off for the others.
void DraftonLayerCallback(MIVContainerHandle port, const char* comment);

// Four 32-bit fields swapped between big- and little-endian, in place.
void ByteSwapRect(int32_t rect[4]);

}  // namespace pelagon::artwork
