#pragma once

#include <juce_core/juce_core.h>
#include <cstddef>
#include <cstdint>

// What every fuzz target shares: a reader that turns the fuzzer's bytes into values the same way
// every time, a decoder from bytes to juce::var trees, and the check that ends the run when a
// target's property fails.
// Threading: the fuzzer's thread, which is also JUCE's message thread.

// Aborts with the property that failed and the value it failed on, so that libFuzzer keeps the
// input as a crash.
[[noreturn]] void fuzzFailure (const char* property, const juce::String& detail);

#define FUZZ_CHECK(condition, detail) \
    do { if (! (condition)) fuzzFailure (#condition, detail); } while (false)

// Makes JUCE's message manager on the calling thread (once), as a host's message thread.
void initialiseJuceForFuzzing();

// Reads values from the front of the bytes; past the end every read gives zeros.
class FuzzInput final
{
public:
    FuzzInput (const std::uint8_t* data, size_t size) noexcept : bytes (data), numBytes (size) {}

    bool isEmpty() const noexcept { return position >= numBytes; }
    size_t remaining() const noexcept { return isEmpty() ? 0 : numBytes - position; }

    std::uint8_t byte() noexcept;
    std::uint32_t uint32() noexcept;
    std::uint64_t uint64() noexcept;
    bool boolean() noexcept { return (byte() & 1) != 0; }

    // Any double, NaN, infinities, zeros of both signs and subnormals included.
    double anyDouble() noexcept;

    // A text of at most maxCharacters characters of any code point from 1 to 0x10ffff but the
    // surrogates: ASCII bytes stand for themselves, other bytes begin a character of 2 to 4 bytes.
    juce::String text (int maxCharacters);

    // All that is left, read as UTF-8 up to a zero byte, invalid bytes as U+FFFD.
    juce::String restAsUtf8();

    // A var tree: void, undefined, ints, 64-bit ints, doubles, bools, texts, binary blocks, arrays
    // and objects, nested at most maxDepth levels.
    juce::var anyVar (int maxDepth);

private:
    const std::uint8_t* bytes;
    size_t numBytes;
    size_t position = 0;
};
