#include "core/WavWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
constexpr int bitsPerSample = 24;

// Everything short of the move into place; the caller's temporary file is deleted on false.
bool writeTemporary (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    auto stream = std::make_unique<juce::FileOutputStream> (file, 16384);

    if (! stream->openedOk())
        return false;

    // The writer takes the stream over; this pointer is only read while the writer lives.
    auto* const fileStream = stream.get();
    std::unique_ptr<juce::OutputStream> output = std::move (stream);

    juce::WavAudioFormat wav;
    auto writer = wav.createWriterFor (output, juce::AudioFormatWriterOptions{}
                                                   .withSampleRate (sampleRate)
                                                   .withNumChannels (buffer.getNumChannels())
                                                   .withBitsPerSample (bitsPerSample)
                                                   .withSampleFormat (juce::AudioFormatWriterOptions::SampleFormat::integral));

    if (writer == nullptr)
        return false;

    const auto headerBytes = fileStream->getPosition();
    const auto dataBytes = (juce::int64) buffer.getNumSamples() * buffer.getNumChannels() * (bitsPerSample / 8);
    const auto expectedSize = headerBytes + dataBytes + (dataBytes & 1);

    if (! writer->writeFromFloatArrays (buffer.getArrayOfReadPointers(), buffer.getNumChannels(), buffer.getNumSamples()))
        return false;

    // A failed write of the samples is reported, but the stream's last buffered bytes go out
    // unchecked when the writer closes it. So the header is completed and everything pushed to
    // the disk while errors can still be seen...
    if (! writer->flush())
        return false;

    fileStream->flush();

    if (fileStream->getStatus().failed())
        return false;

    writer.reset();

    // ...and, since a short write on a full disk sets no error, the size is checked as well.
    // Closing only rewrote the header in place.
    return file.getSize() == expectedSize;
}
} // namespace

bool writeWavFile (const juce::File& target, const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    if (buffer.getNumSamples() <= 0 || buffer.getNumChannels() <= 0)
        return false;

    if (! target.getParentDirectory().createDirectory())
        return false;

    // Deletes its file when it goes out of scope, so every early return leaves nothing behind.
    juce::TemporaryFile temporary (target);

    if (! writeTemporary (temporary.getFile(), buffer, sampleRate))
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}
