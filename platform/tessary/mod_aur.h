// Module AUR: sound worlds, the host's buffers of rendered sound, and the render of a
// composition's sound into one (ORB_RenderCompSound). A world holds interleaved samples of one
// format for one span of composition time; plug-ins read it between AUR_LockBuffer and
// AUR_UnlockBuffer and give it back with AUR_DisposeWorld.
#pragma once

#include "platform/tessary/gp_suites.h"

typedef struct AUR_WorldOpaque* AUR_WorldH;

enum { AUR_Encoding_UNSIGNED = 1, AUR_Encoding_SIGNED = 2 };

// The format of rendered sound. The stand-in renders signed 16-bit integers only
// (encoding AUR_Encoding_SIGNED, 2 bytes per sample); sample_rate 1..192000, channels 1 or 2.
typedef struct AUR_SoundFormat {
  int32_t sample_rate;       // sample frames per second
  int32_t encoding;          // AUR_Encoding_*
  int32_t bytes_per_sample;
  int32_t channels;          // interleaved, left first
} AUR_SoundFormat;

// Renders the sound of the composition whose item is comp_item over [start, start + duration)
// (composition time) into a new world of *format: every layer with its audio switch on and a
// sound footage source, from the layer's in point to its out point, at the layer's audio level,
// converted to the asked rate and channel count and mixed with clipping to 16 bits. A layer with
// its audio switch on and a nested composition as its source brings that composition's sound the
// same way, down to any depth: shifted by the layer's start, cut to its in and out points, its
// level added to the levels inside. Guide layers are not heard. The world
// holds floor((start + duration) x rate) - floor(start x rate) sample frames, so consecutive
// spans join without a gap or an overlap. Before rendering, the render callback (ORB_G) is
// called once with flag 0; its non-zero result aborts the render with that code.
// flags and reserved: 0. Results: QX_ERR_NONE with *world set (the caller disposes of it);
// QX_ERR_PARAMETER for a handle that is not a composition item, a null pointer, a negative
// duration or a zero time scale; QX_ERR_UNSUPPORTED for a format other than the one above;
// QX_ERR_FILE when a sound file cannot be read; QX_ERR_OUT_OF_MEMORY; QX_ERR_RANGE when the span
// has more than 2^31 - 1 sample frames. On failure *world is null.
QX_API QXErr ORB_RenderCompSound(QXGP_ItemH comp_item, int32_t flags, void* reserved, const Z_Time* start,
                                 const Z_Time* duration, const AUR_SoundFormat* format, AUR_WorldH* world);

// Makes sure the world holds the frames of [start, start + duration) at its rate: a world that
// holds fewer is lengthened with silence, one that holds more keeps its frames. Not while locked
// (QX_ERR_STRUCT). QX_ERR_PARAMETER for an unknown world or a bad time.
QX_API QXErr AUR_Extend(const Z_Time* start, const Z_Time* duration, AUR_WorldH world);

// The world's format and its length in sample frames (each pointer may be null).
QX_API QXErr AUR_GetWorldInfo(AUR_WorldH world, AUR_SoundFormat* format, int32_t* frames);

// *buffer: the world's interleaved samples, valid until the matching unlock (locks nest).
// flags: 0. A world of no frames still gives a non-null address.
QX_API QXErr AUR_LockBuffer(int32_t flags, AUR_WorldH world, void** buffer);
// QX_ERR_PARAMETER when the world is not locked.
QX_API QXErr AUR_UnlockBuffer(AUR_WorldH world);

// Frees the world; QX_ERR_STRUCT while it is locked (it then stays), QX_ERR_PARAMETER for an
// unknown world. Null is accepted.
QX_API QXErr AUR_DisposeWorld(AUR_WorldH world);

// Worlds not yet disposed of (for the host's leak report and for tests).
QX_API int32_t AUR_LiveWorldCount(void);
