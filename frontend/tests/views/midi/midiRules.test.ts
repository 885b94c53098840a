// The MIDI page's rules as tables: note names, the clip sent to the program, the piano roll's range,
// length, playhead and title, the limited-preview text and the list's folders and search.
import { describe, expect, test } from "vitest";
import { buildMidiItem } from "../../../src/api/records";
import type { HostInfo, MidiItem, MidiNote, MidiNotes, PlayPrefs } from "../../../src/types";
import { buildClip, clipTempo } from "../../../src/views/midi/midiClip";
import { filterMidi, midiFolders } from "../../../src/views/midi/midiList";
import { midiNoteName } from "../../../src/views/midi/midiNoteNames";
import { limitedText, midiCountText } from "../../../src/views/midi/midiTexts";
import { beatNow, noteSpan, playheadBeat, rollLengthBeats, rollRange, rollTitle } from "../../../src/views/midi/pianoRollRules";

const prefs = (fields: Partial<PlayPrefs> = {}): PlayPrefs => ({ sync: false, bpm: 120, key: "", matchKey: false, pitch: 0, loop: false, ...fields });
const host = (fields: Partial<HostInfo> = {}): HostInfo => ({ valid: true, playing: true, bpm: 128, standalone: false, ...fields });
const answer = (notes: MidiNote[], fields: Partial<MidiNotes> = {}): MidiNotes => ({ ppq: 480, bpm: 95, notes, limited: false, limitBeats: 0, ...fields });
const item = (fields: Partial<MidiItem> = {}): MidiItem => ({ ...buildMidiItem({ id: 7, packId: 2, packName: "Velvet Keys", name: "Chords", bpm: 90, key: "Am", bars: 4 })!, ...fields });

describe("note names on the MIDI page", () => {
  test.each([
    [60, "C4"],
    [61, "C#4"],
    [69, "A4"],
    [0, "C-1"],
    [11, "B-1"],
    [12, "C0"],
    [59, "B3"],
    [127, "G9"],
    [48, "C3"],
  ])("%i is %s", (note, name) => {
    expect(midiNoteName(note)).toBe(name);
  });
});

describe("the clip", () => {
  const notes: MidiNote[] = [[0, 480, 57, 100], [480, 240, 60, 80], [960, 960, 127, 64], [0, 120, 1, 30]];
  // [what, item, prefs, host, semitones, bpm, followHost]
  test.each<[string, Partial<MidiItem>, Partial<PlayPrefs>, Partial<HostInfo>, number, number, boolean]>([
    ["as it is: the item's tempo", {}, {}, {}, 0, 90, false],
    ["the pitch preference", {}, { pitch: 3 }, {}, 3, 90, false],
    ["key match: Am to the project's Cm", {}, { matchKey: true, key: "Cm" }, {}, 3, 90, false],
    ["key match and pitch add", {}, { matchKey: true, key: "D", pitch: 1 }, {}, 3, 90, false],
    ["key match without a project key", {}, { matchKey: true, pitch: 1 }, {}, 1, 90, false],
    ["a project key without key match", {}, { key: "D" }, {}, 0, 90, false],
    ["an item without key moves by the pitch only", { key: null }, { matchKey: true, key: "D", pitch: 2 }, {}, 2, 90, false],
    ["a pitch beyond the range clamps to 24", {}, { pitch: 30 }, {}, 24, 90, false],
    ["and to -24", {}, { pitch: -30 }, {}, -24, 90, false],
    ["sync with a valid host: its tempo, followed", {}, { sync: true }, { bpm: 127.996 }, 0, 128, true],
    ["sync with an invalid host: the set tempo, not followed", {}, { sync: true, bpm: 100 }, { valid: false }, 0, 100, false],
    ["a host without sync is not followed", {}, {}, { bpm: 140 }, 0, 90, false],
    ["no item tempo: the answer's", { bpm: null }, {}, {}, 0, 95, false],
  ])("%s", (_, itemFields, playFields, hostFields, semitones, bpm, followHost) => {
    const clip = buildClip(item(itemFields), answer(notes), prefs(playFields), host(hostFields));
    expect([clip.semitones, clip.bpm, clip.followHost]).toEqual([semitones, bpm, followHost]);
    const moved = notes.map(([s, l, n, v]) => [s, l, Math.min(127, Math.max(0, n + semitones)), v]);
    expect(clip.json).toBe(JSON.stringify({ ppq: 480, notes: moved }));
  });

  test("the json names its fields and keeps the ticks", () => {
    const clip = buildClip(item(), answer([[0, 480, 60, 100]], { ppq: 96 }), prefs({ pitch: -1 }), host());
    expect(JSON.parse(clip.json)).toEqual({ ppq: 96, notes: [[0, 480, 59, 100]] });
  });

  test.each([
    ["item, answer and sync absent: 120", null, null, 120],
    ["an answer of 0 counts as none", null, 0, 120],
    ["the answer's", null, 87.5, 87.5],
    ["the item's first", 90, 87.5, 90],
  ])("tempo: %s", (_, itemBpm, answerBpm, expected) => {
    expect(clipTempo({ bpm: itemBpm }, { bpm: answerBpm }, prefs(), host())).toBe(expected);
  });
});

describe("the piano roll", () => {
  const at = (...pitches: number[]): MidiNote[] => pitches.map((p, i) => [i * 480, 480, p, 100]);
  test.each<[string, MidiNote[], { low: number; high: number }]>([
    ["widened by two each way", at(48, 72), { low: 46, high: 74 }],
    ["at least 12 tall, around the notes", at(60, 62), { low: 56, high: 67 }],
    ["one note", at(60), { low: 55, high: 66 }],
    ["no notes", [], { low: 55, high: 66 }],
    ["clamped at the bottom, still 12 tall", at(0, 1), { low: 0, high: 11 }],
    ["clamped at the top", at(127), { low: 116, high: 127 }],
    ["both ends", at(1, 126), { low: 0, high: 127 }],
    ["only the first 2000 notes count", [...at(...Array<number>(2000).fill(60)), [0, 10, 100, 1]], { low: 55, high: 66 }],
  ])("range: %s", (_, notes, range) => {
    expect(rollRange(notes)).toEqual(range);
  });

  test.each<[string, MidiNote[], number, number]>([
    ["empty: one bar", [], 480, 4],
    ["shorter than a bar", [[0, 480, 60, 1]], 480, 4],
    ["exactly two bars", [[0, 480 * 8, 60, 1]], 480, 8],
    ["a hair past two bars is still two", [[0, 480 * 8 + 0.0001, 60, 1]], 480, 8],
    ["a tick past two bars is three", [[0, 480 * 8 + 1, 60, 1]], 480, 12],
    ["the last end, not the last start", [[0, 480 * 13, 60, 1], [480 * 4, 480, 62, 1]], 480, 16],
    ["another ppq", [[96 * 5, 96, 60, 1]], 96, 8],
  ])("length: %s", (_, notes, ppq, beats) => {
    expect(rollLengthBeats(notes, ppq)).toBe(beats);
  });

  test.each([
    [0, 8, 0],
    [3.5, 8, 3.5],
    [8, 8, 0],
    [19.25, 8, 3.25],
    [-1, 4, 3],
  ])("playhead: beat %f in %i beats is %f", (beat, length, head) => {
    expect(playheadBeat(beat, length)).toBeCloseTo(head, 9);
  });

  test.each([
    ["right at the poll", 2, 0, true, 2],
    ["runs on at the tempo between polls", 2, 30, true, 2.06],
    ["never runs on more than 250 ms", 2, 5_000, true, 2.5],
    ["wraps round when looping", 3.9, 1_000, true, 0.4],
    ["stops at the end without a loop", 3.9, 1_000, false, 4],
  ])("the drawn playhead: %s", (_, polled, ms, loop, beat) => {
    const clock = { playing: true, loop, beat: polled, bpm: 120, polledAt: 10_000 };
    expect(beatNow(clock, 4, 10_000 + ms)).toBeCloseTo(beat, 9);
  });

  test.each<[string, number, number, string]>([
    ["the file's tempo", 90, 90, "90 BPM · Am · 4 bars · A3–C5"],
    ["within 0.05 of the file's", 90, 90.05, "90.05 BPM · Am · 4 bars · A3–C5"],
    ["more than 0.05 away", 90, 90.06, "90.06 BPM (file 90) · Am · 4 bars · A3–C5"],
    ["a synced tempo", 90, 128, "128 BPM (file 90) · Am · 4 bars · A3–C5"],
  ])("title: %s", (_, fileBpm, tempo, title) => {
    expect(rollTitle(item(), fileBpm, tempo, 16, noteSpan([[0, 1, 57, 1], [0, 1, 72, 1]]))).toBe(title);
  });

  test("title of an item without key, tempo or bars", () => {
    expect(rollTitle(item({ key: null, bars: 0 }), null, 0, 4, null)).toBe("1 bar");
  });
});

describe("texts and the list", () => {
  test.each([
    [8, "Free preview: the first 2 bars."],
    [4, "Free preview: the first 1 bars."],
    [10, "Free preview: the first 3 bars."],
    [6, "Free preview: the first 2 bars."],
    [16, "Free preview: the first 4 bars."],
  ])("limited to %i beats: %s", (beats, text) => {
    expect(limitedText(beats)).toBe(text);
  });

  test.each([
    [0, "0 MIDI files"],
    [1, "1 MIDI file"],
    [5, "5 MIDI files"],
  ])("count %i", (n, text) => {
    expect(midiCountText(n)).toBe(text);
  });

  const items = [
    item({ id: "m1", name: "Velvet Chords Am", folder: "Chords", key: "Am" }),
    item({ id: "m2", name: "Velvet Chords C", folder: "Chords", key: "C" }),
    item({ id: "m3", name: "Velvet Bassline Am", folder: "Bass", key: "Am" }),
  ];
  test("tabs only for more than one folder, in natural order", () => {
    expect(midiFolders(items)).toEqual(["Bass", "Chords"]);
    expect(midiFolders(items.slice(0, 2))).toEqual([]);
  });

  test.each([
    ["", "", ["m1", "m2", "m3"]],
    ["Chords", "", ["m1", "m2"]],
    ["", "bass", ["m3"]],
    ["", "am", ["m1", "m3"]],
    ["", "chords AM", ["m1"]],
    ["Bass", "chords", []],
    ["", "  velvet   c ", ["m1", "m2"]],
  ])("folder %j, query %j", (folder, query, ids) => {
    expect(filterMidi(items, folder, query).map((i) => i.id)).toEqual(ids);
  });
});
