// Threshold adaptation: when a granule's perceptual entropy exceeds the bit target, its allowed
// distortion is raised, first uniformly on the fourth-root scale, then band by band within the
// minimum-SNR limits and by giving bands up, until the PE estimate meets the target.
#pragma once

#include <cstdint>

#include "mp3/core/granule_records.h"
#include "mp3/core/quant_kernels.h"

namespace mp3 {

// Marks per channel and band: 0 out of hole avoidance, 1 free to rise, 2 capped at minimum SNR.
using BandMarks = int32_t[2][kBandSlots];
using MinSnr = float[2][kBandSlots];

struct HoleStart {
  int32_t long_bands;
  int32_t short_bands;
};

void thr_adapt(PsyResult* result, GranuleRecord* node, const float* long_minsnr, const float* short_minsnr,
               MinSnr& current, HoleStart holes, int32_t n, float target, int32_t first, int32_t end,
               const QuantKernels& kernels);

void pe_partial_sums(float* pe, float* constant, int32_t* active, const GranuleRecord* node, const BandMarks& marks,
                     const PsyResult* result, int32_t first, int32_t end);
void thr_active_mask(BandMarks& marks, const PsyResult* result, int32_t n, int32_t first, int32_t end);
void minsnr_init(const PsyResult* result, const float* long_minsnr, const float* short_minsnr, MinSnr& current,
                 int32_t n, int32_t first);
void thr_reduce(PsyResult* result, BandMarks& marks, const MinSnr& current, const float* roots, float reduction,
                int32_t first, int32_t end);
void thr_correct(PsyResult* result, BandMarks& marks, const MinSnr& current, const GranuleRecord* node,
                 const float* roots, float reduction, float difference, int32_t first, int32_t end);
void minsnr_raise(PsyResult* result, GranuleRecord* node, const BandMarks& marks, MinSnr& current, int32_t first,
                  int32_t n, float target);
void thr_allow_holes(PsyResult* result, GranuleRecord* node, HoleStart holes, BandMarks& marks,
                     const MinSnr& current, int32_t first, int32_t n, float target);

}  // namespace mp3
