import { describe, expect, test } from "vitest";
import { playOptionsFor } from "../../../src/browse/playOptions";
import type { HostInfo, PlayPrefs, Sound } from "../../../src/types";
import {
  canCut,
  editLength,
  editName,
  moveEnd,
  moveStart,
  msText,
  renderErrorText,
  renderOptionsOf,
  secondsText,
  semitoneText,
  showsTempoMatch,
  snapped,
  startingChoice,
  tempoMatchOf,
  tempoMatchText,
  fadeInRange,
  fadeOutRange,
  pitchRange,
  type EditChoice,
  type TempoMatch,
} from "../../../src/views/edit/editRules";

const LENGTH = 4.2;
const choice = (fields: Partial<EditChoice> = {}): EditChoice => ({ ...startingChoice(LENGTH), ...fields });
const match = (soundBpm: number, projectBpm: number): TempoMatch => ({ soundBpm, projectBpm });
const none = match(0, 0);
const m90to123 = match(90, 123.5);

describe("the edited copy's name", () => {
  // Every combination of the four parts (tempo, semitones, reversal, cut), in their order.
  test.each<[EditChoice, TempoMatch, string]>([
    [choice(), none, "edit"],
    [choice({ matchTempo: true }), m90to123, "124 BPM"],
    [choice({ semitones: 3 }), none, "+3 st"],
    [choice({ reverse: true }), none, "rev"],
    [choice({ start: 0.5 }), none, "cut"],
    [choice({ matchTempo: true, semitones: -2 }), m90to123, "124 BPM -2 st"],
    [choice({ matchTempo: true, reverse: true }), match(140, 128), "128 BPM rev"],
    [choice({ matchTempo: true, end: 3 }), match(140, 96.49), "96 BPM cut"],
    [choice({ semitones: 12, reverse: true }), none, "+12 st rev"],
    [choice({ semitones: -12, end: 1 }), none, "-12 st cut"],
    [choice({ reverse: true, start: 1, end: 2 }), none, "rev cut"],
    [choice({ matchTempo: true, semitones: 1, reverse: true }), m90to123, "124 BPM +1 st rev"],
    [choice({ matchTempo: true, semitones: 7, start: 0.001 }), m90to123, "124 BPM +7 st cut"],
    [choice({ matchTempo: true, reverse: true, end: 4.198 }), m90to123, "124 BPM rev cut"],
    [choice({ semitones: -5, reverse: true, start: 2 }), none, "-5 st rev cut"],
    [choice({ matchTempo: true, semitones: -1, reverse: true, start: 0.2, end: 3.9 }), match(174, 87), "87 BPM -1 st rev cut"],
    // Matching asked for where there is nothing to match; an end at the length is no cut.
    [choice({ matchTempo: true }), none, "edit"],
    [choice({ end: LENGTH - 0.001 }), none, "edit"],
    [choice({ end: LENGTH - 0.0005 }), none, "edit"],
    // Fades and normalising change the sound but not its name.
    [choice({ fadeInMs: 500, fadeOutMs: 4000, normalize: true }), none, "edit"],
  ])("%j with %j is named %j", (edit, tempo, name) => {
    expect(editName(edit, LENGTH, tempo)).toBe(name);
  });
});

describe("the options sent to the program", () => {
  const unchanged = { start: 0, end: 0, reverse: false, semitones: 0, soundBpm: 0, targetBpm: 0, fadeIn: 0, fadeOut: 0, normalize: false };
  test.each<[string, EditChoice, TempoMatch, object]>([
    ["nothing changed", choice(), m90to123, unchanged],
    ["the end within 0.001 s of the length is the sound's end", choice({ end: LENGTH - 0.001 }), none, unchanged],
    ["an end 0.002 s short is sent", choice({ end: LENGTH - 0.002 }), none, { ...unchanged, end: LENGTH - 0.002 }],
    ["a cut", choice({ start: 0.25, end: 1.5 }), none, { ...unchanged, start: 0.25, end: 1.5 }],
    ["tempo only when matching", choice({ semitones: -3 }), m90to123, { ...unchanged, semitones: -3 }],
    ["matching tempo", choice({ matchTempo: true }), m90to123, { ...unchanged, soundBpm: 90, targetBpm: 123.5 }],
    ["matching asked for with nothing to match", choice({ matchTempo: true }), none, unchanged],
    ["fades in seconds", choice({ fadeInMs: 10, fadeOutMs: 4000 }), none, { ...unchanged, fadeIn: 0.01, fadeOut: 4 }],
    ["flags", choice({ reverse: true, normalize: true }), none, { ...unchanged, reverse: true, normalize: true }],
  ])("%s", (_, edit, tempo, options) => {
    expect(renderOptionsOf(edit, LENGTH, tempo)).toEqual(options);
  });
});

describe("when the tempo-match line shows", () => {
  const prefs = (fields: Partial<PlayPrefs> = {}): PlayPrefs => ({ sync: true, bpm: 120, key: "", matchKey: false, pitch: 0, loop: false, ...fields });
  const host = (fields: Partial<HostInfo> = {}): HostInfo => ({ valid: false, playing: false, bpm: 0, standalone: true, ...fields });
  type Fields = Pick<Sound, "loop" | "bpm" | "key">;
  const loop = (bpm: number | null): Fields => ({ loop: true, bpm, key: null });
  test.each<[string, Fields, PlayPrefs, HostInfo, string | null]>([
    ["a loop against the set tempo", loop(90), prefs(), host(), "Match project tempo (90 → 120 BPM)"],
    ["a loop against the host's tempo", loop(140), prefs(), host({ valid: true, bpm: 123.456 }), "Match project tempo (140 → 123.46 BPM)"],
    ["0.02 apart", loop(120.02), prefs(), host(), "Match project tempo (120.02 → 120 BPM)"],
    ["0.01 apart is the same tempo", loop(120.01), prefs(), host(), null],
    ["the same tempo", loop(120), prefs(), host(), null],
    ["without sync there is no project tempo", loop(90), prefs({ sync: false }), host({ valid: true, bpm: 128 }), null],
    ["a one-shot", { loop: false, bpm: 90, key: null }, prefs(), host(), null],
    ["a loop without a BPM", loop(null), prefs(), host(), null],
    ["a loop with BPM 0", loop(0), prefs(), host(), null],
  ])("%s", (_, sound, play, hostInfo, line) => {
    const tempo = tempoMatchOf(playOptionsFor(sound, play, hostInfo));
    expect(showsTempoMatch(tempo) ? tempoMatchText(tempo) : null).toBe(line);
  });
});

describe("the sliders", () => {
  type Move = "start" | "end";
  // Length, start, end, which one moves and where to: the start and end that result.
  test.each<[number, number, number, Move, number, [number, number]]>([
    [4.2, 0, 4.2, "start", 1.234, [1.234, 4.2]],
    [4.2, 0, 4.2, "start", 1.23449, [1.234, 4.2]],
    [4.2, 0, 4.2, "start", -1, [0, 4.2]],
    [4.2, 0, 4.2, "start", 4.2, [4.19, 4.2]],
    [4.2, 0, 2, "start", 1.995, [1.99, 2]],
    [4.2, 0, 2, "start", 1.99, [1.99, 2]],
    [4.2, 1, 4.2, "end", 0.5, [1, 1.01]],
    [4.2, 1, 4.2, "end", 1.009, [1, 1.01]],
    [4.2, 1, 4.2, "end", 2.5, [1, 2.5]],
    [4.2, 0, 4.2, "end", 0, [0, 0.01]],
    [4.2, 0, 4.2, "end", 9, [0, 4.2]],
    // A length off the step: the end's top reaches the length itself, the start stops 0.01 below.
    [1.2345, 0, 1.2345, "end", 1.234, [0, 1.2345]],
    [1.2345, 0, 1.2345, "end", 1.233, [0, 1.233]],
    [1.2345, 0, 1.2345, "start", 1.2345, [1.224, 1.2345]],
    [1.2345, 1.2, 1.2345, "end", 1.2, [1.2, 1.21]],
    // Too short to cut: nothing moves.
    [0.015, 0, 0.015, "start", 0.005, [0, 0.015]],
    [0.015, 0, 0.015, "end", 0.005, [0, 0.015]],
    [4.2, 0.5, 4.2, "start", Number.NaN, [0.5, 4.2]],
  ])("length %d, %d–%d: %s to %d gives %j", (length, start, end, move, value, expected) => {
    const edit = { ...startingChoice(length), start, end };
    const moved = move === "start" ? moveStart(edit, value, length) : moveEnd(edit, value, length);
    expect([moved.start, moved.end]).toEqual(expected);
    expect(moved.end - moved.start).toBeGreaterThanOrEqual(canCut(length) ? 0.01 - 1e-9 : 0);
  });

  test.each([
    [pitchRange, 3.4, 3],
    [pitchRange, -13, -12],
    [pitchRange, 12.6, 12],
    [fadeInRange, 14, 10],
    [fadeInRange, 2500, 2000],
    [fadeOutRange, 3996, 4000],
    [fadeOutRange, 4100, 4000],
    [fadeOutRange, Number.NaN, 0],
  ])("%j snaps %d to %d", (range, value, expected) => {
    expect(snapped(value, range)).toBe(expected);
  });

  test.each([
    [3.5, 3.5],
    [0, 0],
    [-1, 0],
    [Number.NaN, 0],
  ])("a sound %d s long is edited over %d s", (duration, length) => {
    expect(editLength(duration)).toBe(length);
  });

  test.each([
    [0, false],
    [0.015, false],
    [0.02, true],
    [4.2, true],
  ])("a sound %d s long can be cut: %s", (length, cut) => {
    expect(canCut(length)).toBe(cut);
  });

  test.each([
    [secondsText(1.2345), "1.234 s"],
    [secondsText(0), "0.000 s"],
    [secondsText(12.5), "12.500 s"],
    [semitoneText(3), "+3 st"],
    [semitoneText(-2), "-2 st"],
    [semitoneText(0), "0 st"],
    [msText(10), "10 ms"],
    [msText(4000), "4000 ms"],
  ])("%j reads %j", (shown, expected) => {
    expect(shown).toBe(expected);
  });
});

describe("the error line", () => {
  test.each([
    ["download_first", "Download this sound first — edits start from the full-quality original."],
    ["bad_request", "Something went wrong. Please try again."],
    ["error", "Something went wrong. Please try again."],
    ["Could not save /lib/Edited/Kick (edit).wav", "Could not save /lib/Edited/Kick (edit).wav"],
    ["Nothing left to save — check the start and end.", "Nothing left to save — check the start and end."],
  ])("%j reads %j", (error, text) => {
    expect(renderErrorText(error)).toBe(text);
  });
});
