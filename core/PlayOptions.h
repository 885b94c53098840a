#pragma once

// The preview options the page sets; kept by the processor and copied into the preview player.
struct PlayOptions
{
    double soundBpm = 0.0;   // 0 or less: not given, no tempo matching
    double targetBpm = 0.0;  // 0 or less: none
    double semitones = 0.0;
    bool loop = false;
    bool followHost = false; // match the host's tempo and align a loop to its beat
};
