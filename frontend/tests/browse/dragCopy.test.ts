import { describe, expect, test } from "vitest";
import { copyFailedText, copyKey, copyLabel, copyReadyText, copyRenderOptions, dragHint, planDrag, type HintInput } from "../../src/browse/dragCopy";
import { playOptionsFor } from "../../src/browse/playOptions";
import type { DragPlan, PlayOptions, PlayPrefs } from "../../src/types";
import { storedSound } from "../stored/fixtures";

const options = (fields: Partial<PlayOptions>): PlayOptions => ({ soundBpm: 0, targetBpm: 0, semitones: 0, loop: false, followHost: false, ...fields });

describe("the copy's label", () => {
  test.each<[string, Partial<PlayOptions>, string | null, string | null]>([
    ["nothing changes", {}, "Am", null],
    ["same tempo", { soundBpm: 120, targetBpm: 120 }, "Am", null],
    ["tempos 0.01 apart", { soundBpm: 120, targetBpm: 120.01 }, "Am", null],
    ["a one-shot under a target tempo", { soundBpm: 0, targetBpm: 128 }, "Am", null],
    ["a tempo change", { soundBpm: 90, targetBpm: 127.6 }, "Am", "128 BPM"],
    ["just over 0.01 apart", { soundBpm: 120, targetBpm: 120.02 }, null, "120 BPM"],
    ["a transposition names the new key", { semitones: 2 }, "Am", "Bm"],
    ["down across C", { semitones: -3 }, "C#", "A#"],
    ["a flat key transposed reads in sharps", { semitones: 1 }, "Db", "D"],
    ["both", { soundBpm: 90, targetBpm: 100, semitones: -5 }, "F#m", "100 BPM C#m"],
    ["no key: the count up", { semitones: 3 }, null, "+3 st"],
    ["no key: the count down", { semitones: -7 }, null, "-7 st"],
    ["both without key", { soundBpm: 140, targetBpm: 70, semitones: 12 }, null, "70 BPM +12 st"],
    ["a key text that is no key counts", { semitones: 2 }, "C maj", "+2 st"],
  ])("%s", (_, fields, key, expected) => {
    expect(copyLabel(options(fields), key)).toBe(expected);
  });

  test.each<[Partial<PlayOptions>, object]>([
    [{ soundBpm: 90, targetBpm: 128, semitones: 2, loop: true, followHost: true }, { soundBpm: 90, targetBpm: 128, semitones: 2 }],
    [{ soundBpm: 0, targetBpm: 128, semitones: -1 }, { soundBpm: 0, targetBpm: 0, semitones: -1 }],
  ])("render options of %j", (fields, expected) => {
    expect(copyRenderOptions(options(fields))).toEqual(expected);
  });
});

describe("what a drag does", () => {
  const sound = storedSound("42", { name: "Dark Keys", key: "Am", loop: true, bpm: 90 });
  const play = (fields: Partial<PlayPrefs> = {}): PlayPrefs => ({ sync: false, bpm: 120, key: "", matchKey: false, pitch: 0, loop: false, ...fields });
  const hostOff = { valid: false, playing: false, bpm: 0, standalone: true };
  const plan = (prefs: PlayPrefs, fields: { downloaded?: string[]; chosen?: string[]; planActive?: boolean; made?: [string, string][] } = {}) =>
    planDrag({
      sound,
      options: playOptionsFor(sound, prefs, hostOff),
      downloaded: new Set(fields.downloaded ?? ["42"]),
      chosen: fields.chosen ?? [],
      planActive: fields.planActive ?? true,
      madeCopies: new Map(fields.made ?? []),
    });
  test.each<[string, DragPlan, DragPlan]>([
    ["pitch 0, no key match, sync off: the plain file", plan(play()), { kind: "file" }],
    ["key match to the same key: the plain file", plan(play({ matchKey: true, key: "C" })), { kind: "file" }],
    ["sync to a set tempo: a copy", plan(play({ sync: true, bpm: 100 })),
      { kind: "makeCopy", label: "100 BPM", render: { soundBpm: 90, targetBpm: 100, semitones: 0 }, notice: "Making a 100 BPM copy of “Dark Keys”…" }],
    ["key match: a copy in the wanted key", plan(play({ matchKey: true, key: "Em" })),
      { kind: "makeCopy", label: "Em", render: { soundBpm: 90, targetBpm: 0, semitones: -5 }, notice: "Making a Em copy of “Dark Keys”…" }],
    ["a copy made before is dragged again", plan(play({ pitch: 1 }), { made: [[copyKey("42", "A#m"), "/lib/Edited/Dark Keys A#m.wav"]] }),
      { kind: "madeCopy", path: "/lib/Edited/Dark Keys A#m.wav" }],
    ["a copy made with another label is not", plan(play({ pitch: 2 }), { made: [[copyKey("42", "A#m"), "/x.wav"]] }),
      { kind: "makeCopy", label: "Bm", render: { soundBpm: 90, targetBpm: 0, semitones: 2 }, notice: "Making a Bm copy of “Dark Keys”…" }],
    ["not downloaded, with a plan", plan(play(), { downloaded: [] }),
      { kind: "downloadFirst", notice: "Getting “Dark Keys” ready — drag it again in a moment." }],
    ["not downloaded, without a plan", plan(play(), { downloaded: [], planActive: false }),
      { kind: "plans", reason: "Dragging sounds into your DAW needs a plan." }],
    ["downloaded, without a plan: the file", plan(play(), { planActive: false }), { kind: "file" }],
    ["several chosen, all downloaded", plan(play(), { chosen: ["7", "42"], downloaded: ["7", "42"] }), { kind: "many", ids: ["7", "42"], notice: null }],
    ["several chosen, some not downloaded", plan(play({ pitch: 3 }), { chosen: ["7", "42", "9", "11"], downloaded: ["42", "11"] }),
      { kind: "many", ids: ["42", "11"], notice: "2 of these aren't downloaded yet — download them, then drag again." }],
    ["chosen rows without this one: this one alone", plan(play(), { chosen: ["7", "9"] }), { kind: "file" }],
    ["one chosen row: this one alone", plan(play(), { chosen: ["42"] }), { kind: "file" }],
  ])("%s", (_, got, expected) => {
    expect(got).toEqual(expected);
  });

  test.each([
    ["Dark Keys", "100 BPM", "Ready — drag “Dark Keys” again to drop the 100 BPM copy."],
  ])("ready text", (name, label, expected) => {
    expect(copyReadyText(name, label)).toBe(expected);
  });

  test.each([
    ["download_first", "Download the sound first."],
    ["Could not read the original file.", "Could not read the original file."],
  ])("render failure %j", (error, expected) => {
    expect(copyFailedText(error)).toBe(expected);
  });
});

describe("the detail panel's drag hint", () => {
  const hint = (fields: Partial<HintInput>): HintInput => ({ label: null, downloaded: false, progress: undefined, autoDownloadWithPlan: true, ...fields });
  test.each<[string, Partial<HintInput>, string]>([
    ["a copy would be made", { label: "128 BPM Em", downloaded: true }, "Drag into your DAW at 128 BPM Em"],
    ["a copy would be made of a sound not downloaded", { label: "+2 st" }, "Drag into your DAW at +2 st"],
    ["not downloaded, no automatic download", { autoDownloadWithPlan: false }, "Drag into your DAW (downloads first)"],
    ["not downloaded, downloading, no automatic download", { autoDownloadWithPlan: false, progress: 0.5 }, "Drag into your DAW (downloads first)"],
    ["downloaded", { downloaded: true, autoDownloadWithPlan: false }, " Ready — drag into your DAW"],
    ["downloading", { progress: 0.426 }, " Getting it ready… 43%"],
    ["downloading before any value", { progress: -1 }, " Getting it ready… 0%"],
    ["automatic download on", {}, " Play it, then drag into your DAW"],
  ])("%s", (_, fields, expected) => {
    expect(dragHint(hint(fields))).toBe(expected);
  });
});
