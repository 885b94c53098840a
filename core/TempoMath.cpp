/*
 * Pure functions that bring a tempo ratio near 1 by octaves and read a channel between samples;
 * cubicInterpolate takes its four neighbours through sampleAt, which settles what lies outside the
 * channel.
 */
#include "core/TempoMath.h"

#include <algorithm>
#include <cmath>

namespace velmoranth
{

double foldTempoRatio (double ratio)
{
    if (! std::isfinite (ratio) || ! (ratio > 0.0))
        return 1.0;

    // The slack makes the band slightly wider than an octave, so a value the first loop halves
    // can't land below lower and be doubled back. 3.0 goes to 1.5, then 0.75.
    const double upper = std::sqrt (2.0) * 1.0001;
    const double lower = std::sqrt (0.5) / 1.0001;

    while (ratio > upper)
        ratio *= 0.5;

    while (ratio < lower)
        ratio *= 2.0;

    return std::clamp (ratio, 0.5, 2.0);
}

static inline float sampleAt (const float* samples, long long len, long long index, bool loop) noexcept
{
    if (index >= 0 && index < len)
        return samples[index];

    if (! loop)
        return 0.0f;

    // The remainder keeps the sign of index: -1 with len 4 gives -1, which becomes 3.
    auto wrapped = index % len;
    return samples[wrapped < 0 ? wrapped + len : wrapped];
}

float cubicInterpolate (const float* samples, int len, double position, bool loop) noexcept
{
    if (len <= 0)
        return 0.0f;

    const auto i = (long long) std::floor (position);
    const auto t = (float) (position - (double) i);

    const float ym1 = sampleAt (samples, len, i - 1, loop);
    const float y0  = sampleAt (samples, len, i, loop);
    const float y1  = sampleAt (samples, len, i + 1, loop);
    const float y2  = sampleAt (samples, len, i + 2, loop);

    const float c1 = 0.5f * (y1 - ym1);
    const float c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
    const float c3 = 1.5f * (y0 - y1) + 0.5f * (y2 - ym1);

    return ((c3 * t + c2) * t + c1) * t + y0;
}

} // namespace velmoranth
