// How a resampler reads a source picture at a fractional position. Values are stored and passed as
// plain integers by callers (dialog settings, player qualities), so the numbers are fixed.
#pragma once

enum SampleMode : int {
    kSampleNearest = 0,         // the nearest pixel
    kSampleBilinear = 1,        // four pixels weighted by the 8-bit fractions
    kSampleVerticalLinear = 3,  // nearest column, linear between two rows
};
// Any other value is accepted by the resamplers and leaves their output pixels untouched.
