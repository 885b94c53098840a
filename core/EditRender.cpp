#include "core/EditRender.h"
#include "core/TempoMath.h"
#include "core/TimeStretcher.h"

#include <cmath>

using velmoranth::Sound;

namespace
{
// The fine engine with its short window: more than twice as fast as the standard window (which
// stays below 10 times real time) and cleaner on mid and high tones, at some cost to deep bass.
// The faster engine wobbles in level and pitch on steady tones.
constexpr auto renderEngine = TimeStretcher::Engine::finerShortWindow;

// Seconds at a rate as a sample index, rounded half away from zero and kept within lo .. hi.
int sampleIndex (double seconds, double rate, int lo, int hi)
{
    const double x = std::round (rate * seconds);

    if (! (x > (double) lo)) // also for a value that is not a number
        return lo;

    return x < (double) hi ? (int) x : hi;
}

// Pitch and length changed together by the transposition factor, for a cut too short to seek
// the stretcher with.
juce::AudioBuffer<float> resampled (const juce::AudioBuffer<float>& b, double semitones)
{
    const double e = std::pow (2.0, semitones / 12.0);
    const int count = b.getNumSamples();
    const int length = juce::jmax (16, (int) std::round ((double) count / e));
    juce::AudioBuffer<float> r (b.getNumChannels(), length);

    for (int c = 0; c < b.getNumChannels(); ++c)
    {
        const float* in = b.getReadPointer (c);
        float* out = r.getWritePointer (c);

        for (int k = 0; k < length; ++k)
            out[k] = velmoranth::cubicInterpolate (in, count, (double) k * e, false);
    }

    return r;
}

// Stretched by the tempo ratio g and shifted by the semitones, starting at the cut's first
// sample and exactly round (count / g) samples long.
juce::AudioBuffer<float> stretched (const juce::AudioBuffer<float>& b, double rate, double semitones, double g)
{
    const int count = b.getNumSamples();
    const int channels = b.getNumChannels();
    const int out = juce::jmax (16, (int) std::round ((double) count / g));
    const auto r = (double) (float) rate;

    // The seek's input must fit the stretcher's store; about a second is plenty, and should the
    // seek need more the stretcher is made again with room for it.
    int seekRoom = juce::jmin (count, (int) std::ceil (rate));
    TimeStretcher stretcher;
    const float d = (float) count / (float) out;
    int w = 0;

    for (;;)
    {
        stretcher.configure (rate, channels, (int) (r * 0.12), (int) (r * 0.03), false, seekRoom, renderEngine);
        stretcher.setTransposeSemitones ((float) semitones);
        w = stretcher.outputSeekLength (d);

        if (w <= seekRoom || w > count)
            break;

        seekRoom = w;
    }

    if (count < w)
        return resampled (b, semitones);

    juce::AudioBuffer<float> result (channels, out);
    const int f = juce::jlimit (0, out, (int) ((double) out - (double) w / (double) d));

    const float* in[2] = { b.getReadPointer (0), b.getReadPointer (juce::jmin (1, channels - 1)) };
    stretcher.outputSeek (in, w);

    in[0] += w;
    in[1] += w;
    float* dest[2] = { result.getWritePointer (0), result.getWritePointer (juce::jmin (1, channels - 1)) };
    stretcher.process (in, count - w, dest, f);

    dest[0] += f;
    dest[1] += f;
    stretcher.flush (dest, out - f);

    return result;
}

// Sample k of the ramp is multiplied by k / length (rising) or 1 - k / length (falling). The
// gain is worked out for every sample: summing a step would drift by whole percent over a
// long fade.
void applyFade (juce::AudioBuffer<float>& b, int startSample, int length, bool rising)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
    {
        float* d = b.getWritePointer (c, startSample);

        for (int k = 0; k < length; ++k)
        {
            const double x = (double) k / (double) length;
            d[k] *= (float) (rising ? x : 1.0 - x);
        }
    }
}
} // namespace

juce::AudioBuffer<float> renderEdit (const Sound& sound, const RenderOptions& options)
{
    const double rate = sound.sampleRate;
    const auto& source = sound.buffer;
    const int channels = source.getNumChannels();
    const int n = channels > 0 ? source.getNumSamples() : 0;

    // Range.
    const int first = sampleIndex (options.start, rate, 0, n);
    const int last = options.end > 0.0 ? sampleIndex (options.end, rate, first, n) : n;
    const int count = last - first;

    if (count < 16)
        return {};

    // Cut and reverse.
    juce::AudioBuffer<float> b (channels, count);

    for (int c = 0; c < channels; ++c)
        b.copyFrom (c, 0, source, c, first, count);

    if (options.reverse)
        b.reverse (0, count);

    // Tempo and pitch.
    const double g = options.soundBpm > 0.0 && options.targetBpm > 0.0
                         ? velmoranth::foldTempoRatio (options.targetBpm / options.soundBpm)
                         : 1.0;

    if (std::abs (options.semitones) > 0.001 || std::abs (g - 1.0) > 0.001)
        b = stretched (b, rate, options.semitones, g);

    // Fades, on the edited length; the fade-out comes second so that overlapping fades multiply.
    const int h = b.getNumSamples();
    const int fi = sampleIndex (options.fadeIn, rate, 0, h);
    const int fo = sampleIndex (options.fadeOut, rate, 0, h);

    if (fi > 0)
        applyFade (b, 0, fi, true);

    if (fo > 0)
        applyFade (b, h - fo, fo, false);

    // Normalise; a silent edit is left as it is.
    if (options.normalize)
    {
        const float peak = b.getMagnitude (0, h);

        if (peak > 0.00001f)
            b.applyGain (0.97f / peak);
    }

    return b;
}
