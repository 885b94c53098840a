#pragma once

// The host's transport as the audio callback read it this block.
struct HostTransport
{
    bool hasTempo = false;
    bool isPlaying = false;
    double bpm = 0.0;          // 0 when the host gives none
    double ppqPosition = 0.0;  // 0 when the host gives none
};
