/*
 * Checks two pure functions against hand-worked values: one folds a tempo ratio by octaves, the
 * other reads between samples.
 */
#include "core/TempoMath.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using velmoranth::cubicInterpolate;
using velmoranth::foldTempoRatio;

TEST (TempoMath, FoldsRatiosByOctaves)
{
    const double inf = std::numeric_limits<double>::infinity();

    struct Case { double in, out; };
    // The fold halves or doubles until the ratio lies between about 0.7071 and 1.4142: 3 becomes
    // 1.5, then 0.75, while 0.7 doubles to 1.4. Zero, negative and non-finite ratios give 1.
    for (auto c : { Case { 2, 1 }, Case { 0.5, 1 }, Case { 3, 0.75 }, Case { 1.5, 0.75 }, Case { 0.7, 1.4 },
                    Case { 1.4142, 1.4142 }, Case { 1.4144, 0.7072 }, Case { 0, 1 }, Case { -2, 1 },
                    Case { inf, 1 }, Case { std::nan (""), 1 }, Case { 1.25, 1.25 }, Case { 1000, 1000.0 / 1024 } })
        EXPECT_NEAR (foldTempoRatio (c.in), c.out, 1.0e-9) << c.in;
}

TEST (TempoMath, CubicReadHitsSamplesAndWrapsOnlyWhenLooping)
{
    const float s[] = { 1.0f, 2.0f, 4.0f, 8.0f };

    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ (cubicInterpolate (s, 4, i, false), s[i]);

    // Halfway between 2 and 4 with neighbours 1 and 8: Catmull-Rom gives 2.8125.
    EXPECT_FLOAT_EQ (cubicInterpolate (s, 4, 1.5, false), 2.8125f);

    // Past the end: silence without a loop, the start again with one.
    EXPECT_FLOAT_EQ (cubicInterpolate (s, 4, 4.0, false), 0.0f);
    EXPECT_FLOAT_EQ (cubicInterpolate (s, 4, 4.0, true), 1.0f);
    // Position -1 wraps to index 3, the last sample.
    EXPECT_FLOAT_EQ (cubicInterpolate (s, 4, -1.0, true), 8.0f);
}
