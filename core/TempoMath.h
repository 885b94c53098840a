#pragma once

namespace velmoranth
{

// A tempo ratio folded by octaves into about 0.707 .. 1.414; 1 for a ratio that is not a
// positive finite number.
double foldTempoRatio (double ratio);

// 4-point Catmull-Rom read of a channel of len samples at position p. Indices outside the
// channel read 0, or wrap when looping.
float cubicInterpolate (const float* samples, int len, double position, bool loop) noexcept;

} // namespace velmoranth
