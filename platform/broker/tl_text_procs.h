/* Text lists of the font engine Typeloom, with the stand-in engine's behaviour, and a test
 * control that shows what a text object was made from.
 *
 * TLNewTextListInterface NewEmptyTextList "TLNewTextListEmptyProc" (TLNewEmptyProc in
 * tl_procs.h): a new empty text list of class "TLTextListClass". Its methods: */
#ifndef PELAGON_PLATFORM_BROKER_TL_TEXT_PROCS_H
#define PELAGON_PLATFORM_BROKER_TL_TEXT_PROCS_H

#include "platform/broker/tl_procs.h"

#ifdef __cplusplus
extern "C" {
#endif

/* AddText "TLTextListAddTextProc": appends text (a text object) with a reference of the
 * list's own. Error "TL" ID 3 for something that is not a text. */
typedef MIVErrorHandle (*TLTextListAddTextMethod)(MIVContainerHandle list, MIVContainerHandle text);
/* GetNumText "TLTextListGetNumTextProc": the number of texts. */
typedef MIVErrorHandle (*TLTextListGetNumTextMethod)(MIVContainerHandle list, int32_t* count);
/* GetNthText "TLTextListGetNthTextProc": text index, kept alive by the list (no reference for
 * the caller). Error "TL" ID 3 for an index out of range. */
typedef MIVErrorHandle (*TLTextListGetNthTextMethod)(MIVContainerHandle list, TLWord index,
                                                     MIVContainerHandle* text);

/* Method GetGlyphs "TLTextGetGlyphsV2" of text objects (class "TLTextClass"): (text, out glyph
 * buffer, out glyph count, two out words). The buffer holds 12 bytes per glyph: glyph id
 * (uint32), x and y (floats, ems), as NewText takes them; the text keeps it (no reference for the
 * caller). A text without glyphs gives 0. The two words are set to 0. */
typedef MIVErrorHandle (*TLTextGetGlyphsMethod)(MIVContainerHandle text, MIVSharedBufferHandle* glyphs,
                                                uint32_t* count, TLWord* w3, TLWord* w4);

/* Methods GetNthType3GlyphDesc "TLTextGetNthType3GlyphDesc" and GetNthType3GlyphDescV2
 * "TLTextGetNthType3GlyphDescV2": (text, index, out display list, out value): the glyph
 * description index of a text of a Type 3 font, a display list of the graphics engine that the
 * text keeps (no reference for the caller), and the value that goes with it. GetNumType3GlyphDescs
 * "TLTextGetNumType3GlyphDescs": (text, out count). The stand-in engine's fonts are all outline
 * fonts: every text has 0 descriptions, and asking for one is error "TL" ID 3 (nothing written).
 * Error "TL" ID 3 "bad text" for something that is not a text or a null out pointer. */
typedef MIVErrorHandle (*TLTextGetNumType3GlyphDescsMethod)(MIVContainerHandle text, int32_t* count);
typedef MIVErrorHandle (*TLTextGetNthType3GlyphDescMethod)(MIVContainerHandle text, TLWord index,
                                                           MIVContainerHandle* displayList,
                                                           int32_t* value);

/* What NewText "TLNewTextProcV3" was given, as the text object keeps it. */
typedef struct TLStandInTextInfo {
  MIVContainerHandle font;     /* no reference for the caller */
  MIVContainerHandle encoding; /* 0 when none */
  float matrix[6];
  uint8_t writingMode;         /* the flag byte */
  int32_t axisCount;           /* 0 when no design vector was given */
  float designVector[4];       /* the first four values */
  TLWord flags;                /* the flags word (1: vertical) */
  int32_t glyphCount;
} TLStandInTextInfo;
/* 1 and *info filled for a live text object, else 0. */
int32_t TLStandInTestDescribeText(MIVContainerHandle text, TLStandInTextInfo* info);
/* Glyph index of a live text object: its id and position; 0 when there is none. */
int32_t TLStandInTestTextGlyph(MIVContainerHandle text, int32_t index, uint32_t* glyph,
                               float* x, float* y);

#ifdef __cplusplus
}
#endif

#endif
