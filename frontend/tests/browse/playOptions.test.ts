import { describe, expect, test } from "vitest";
import { hostInfoChanged, playOptionsFor } from "../../src/browse/playOptions";
import type { HostInfo, PlayOptions, PlayPrefs, Sound } from "../../src/types";

type SoundFields = Pick<Sound, "loop" | "bpm" | "key">;
const prefs = (fields: Partial<PlayPrefs> = {}): PlayPrefs => ({ sync: false, bpm: 120, key: "", matchKey: false, pitch: 0, loop: false, ...fields });
const host = (fields: Partial<HostInfo> = {}): HostInfo => ({ valid: true, playing: false, bpm: 128, standalone: false, ...fields });
const loop90: SoundFields = { loop: true, bpm: 90, key: "Am" };
const shot: SoundFields = { loop: false, bpm: 140, key: "F#m" };
const plain = { soundBpm: 90, targetBpm: 0, semitones: 0, loop: false, followHost: false };

describe("play options for a sound", () => {
  test.each<[string, SoundFields, PlayPrefs, HostInfo, PlayOptions]>([
    ["nothing on", loop90, prefs(), host(), plain],
    ["a one-shot has no tempo of its own", shot, prefs(), host(), { ...plain, soundBpm: 0 }],
    ["a loop without BPM", { loop: true, bpm: null, key: null }, prefs(), host(), { ...plain, soundBpm: 0 }],
    ["sync to a valid host", loop90, prefs({ sync: true }), host({ bpm: 127.996 }),
      { soundBpm: 90, targetBpm: 128, semitones: 0, loop: true, followHost: true }],
    ["the host tempo to 0.01", loop90, prefs({ sync: true }), host({ bpm: 93.4567 }),
      { soundBpm: 90, targetBpm: 93.46, semitones: 0, loop: true, followHost: true }],
    ["sync with an invalid host takes the set tempo", loop90, prefs({ sync: true, bpm: 100 }), host({ valid: false }),
      { soundBpm: 90, targetBpm: 100, semitones: 0, loop: false, followHost: false }],
    ["a valid host without tempo", loop90, prefs({ sync: true, bpm: 100 }), host({ bpm: 0 }),
      { soundBpm: 90, targetBpm: 100, semitones: 0, loop: true, followHost: true }],
    ["sync loops only loops", shot, prefs({ sync: true }), host(),
      { soundBpm: 0, targetBpm: 128, semitones: 0, loop: false, followHost: true }],
    ["the loop preference loops anything", shot, prefs({ loop: true }), host(), { ...plain, soundBpm: 0, loop: true }],
    ["key match", loop90, prefs({ matchKey: true, key: "D" }), host(), { ...plain, semitones: 2 }],
    ["key match and pitch add", loop90, prefs({ matchKey: true, key: "G", pitch: 3 }), host(), { ...plain, semitones: -2 }],
    ["key match without a wanted key", loop90, prefs({ matchKey: true, pitch: -4 }), host(), { ...plain, semitones: -4 }],
    ["a wanted key without key match", loop90, prefs({ key: "D" }), host(), plain],
    ["a sound without key moves by the pitch only", { loop: true, bpm: 90, key: null }, prefs({ matchKey: true, key: "D", pitch: 1 }), host(),
      { ...plain, semitones: 1 }],
    ["pitch alone", shot, prefs({ pitch: -12 }), host(), { ...plain, soundBpm: 0, semitones: -12 }],
  ])("%s", (_, sound, play, info, expected) => {
    expect(playOptionsFor(sound, play, info)).toEqual(expected);
  });

  test.each([
    [30, 24],
    [-30, -24],
  ])("the semitones are held within two octaves (%i)", (pitch, expected) => {
    // Stored preferences are repaired to -12..12; a record from elsewhere must still not reach the engine.
    expect(playOptionsFor(loop90, prefs({ pitch, matchKey: true, key: "F" }), host()).semitones).toBe(expected);
  });
});

describe("replacing the polled host info", () => {
  const kept = host({ bpm: 120 });
  test.each<[string, HostInfo | null, HostInfo, boolean]>([
    ["nothing kept yet", null, kept, true],
    ["the same", kept, host({ bpm: 120 }), false],
    ["a tempo jitter", kept, host({ bpm: 120.009 }), false],
    ["a tempo move of 0.01", kept, host({ bpm: 120.01 }), true],
    ["a tempo move of -0.01", kept, host({ bpm: 119.99 }), true],
    ["a small tempo move of 0.01", host({ bpm: 0.3 }), host({ bpm: 0.29 }), true],
    ["a new tempo", kept, host({ bpm: 90 }), true],
    ["valid changed", kept, host({ bpm: 120, valid: false }), true],
    ["playing changed", kept, host({ bpm: 120, playing: true }), true],
    ["standalone changed", kept, host({ bpm: 120, standalone: true }), true],
  ])("%s: %j", (_, before, polled, expected) => {
    expect(hostInfoChanged(before, polled)).toBe(expected);
  });
});
