/* Methods of the font engine's text objects (class "TLTextClass") beside TLTextGetOutlines
 * (tl_procs.h). */
#ifndef PELAGON_PLATFORM_BROKER_TL_TEXT_PROCS_H
#define PELAGON_PLATFORM_BROKER_TL_TEXT_PROCS_H

#include "platform/broker/tl_procs.h"

#ifdef __cplusplus
extern "C" {
#endif

/* GetGlyphs "TLTextGetGlyphsV2": (text, out glyph buffer, out glyph count, two out words). The
 * buffer holds 12 bytes per glyph: glyph id (uint32), x and y (floats, ems), as NewText takes
 * them; the text keeps it (no reference for the caller). A text without glyphs gives 0. The two
 * words are set to 0. */
typedef MIVErrorHandle (*TLTextGetGlyphsMethod)(MIVContainerHandle text, MIVSharedBufferHandle* glyphs,
                                                uint32_t* count, TLWord* w3, TLWord* w4);

#ifdef __cplusplus
}
#endif

#endif
