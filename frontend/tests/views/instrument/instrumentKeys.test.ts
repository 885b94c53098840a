// The instrument page's computer keys, note names and the presses it leaves alone.
import { describe, expect, test } from "vitest";
import type { SamplerMode } from "../../../src/types";
import {
  clampOctave,
  keyCommand,
  noteName,
  padLetter,
  padNote,
  padRows,
  padsNoteText,
  pianoLetter,
  pianoNotes,
  type InstrumentKeyPress,
} from "../../../src/views/instrument/instrumentKeys";

const press = (key: string, changes: Partial<InstrumentKeyPress> = {}): InstrumentKeyPress => ({
  key,
  repeat: false,
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  target: { tagName: "DIV" },
  overlay: false,
  ...changes,
});

describe("computer keys on the piano", () => {
  const rows: [string, number, number | string | null][] = [
    ["a", 0, 60],
    ["w", 0, 61],
    ["s", 0, 62],
    ["j", 0, 71],
    ["k", 0, 72],
    ["o", 0, 73],
    ["l", 0, 74],
    ["p", 0, 75],
    ["A", 0, 60],
    ["a", 1, 72],
    ["p", -2, 51],
    ["a", 3, 96],
    ["a", -3, 24],
    // A shift beyond the limits plays as the limit.
    ["a", 5, 96],
    ["z", 0, "octave -1"],
    ["x", 2, "octave 1"],
    ["q", 0, null],
    ["1", 0, null],
    ["Enter", 0, null],
    [" ", 0, null],
  ];
  test.each(rows)("%s at octave %i", (key, octave, want) => {
    const command = keyCommand(press(key), "keys", octave);
    const got = command === null ? null : command.kind === "note" ? command.note : `octave ${command.by}`;
    expect(got).toEqual(want);
  });

  test.each([
    [-4, -3],
    [-3, -3],
    [0, 0],
    [2, 2],
    [3, 3],
    [9, 3],
  ])("octave %i is kept at %i", (octave, want) => expect(clampOctave(octave)).toBe(want));

  test.each([
    [0, 48, 83, "A", 60],
    [1, 60, 95, "A", 72],
    [-3, 12, 47, "A", 24],
  ])("at octave %i the piano spans %i to %i and the letter %s sits on %i", (octave, first, last, letter, note) => {
    const notes = pianoNotes(octave);
    expect([notes.length, notes[0], notes[35]]).toEqual([36, first, last]);
    expect(pianoLetter(note, octave)).toBe(letter);
    expect(pianoLetter(note - 1, octave)).toBe("");
    expect(pianoLetter(note + 15, octave)).toBe("P");
    expect(pianoLetter(note + 16, octave)).toBe("");
  });
});

describe("computer keys on the pads", () => {
  const rows: [string, number | null][] = [
    ["z", 36],
    ["x", 37],
    ["c", 38],
    ["v", 39],
    ["a", 40],
    ["f", 43],
    ["q", 44],
    ["r", 47],
    ["1", 48],
    ["4", 51],
    ["Q", 44],
    ["5", null],
    ["w", 45],
    ["g", null],
  ];
  test.each(rows)("%s plays %s", (key, want) => {
    const command = keyCommand(press(key), "kit", 2);
    expect(command === null ? null : command.kind === "note" ? command.note : command).toEqual(want);
  });

  test("pads 13 to 16 on top, 1 to 4 at the bottom, with their letters and notes", () => {
    expect(padRows.map((row) => row.map((pad) => pad + 1))).toEqual([[13, 14, 15, 16], [9, 10, 11, 12], [5, 6, 7, 8], [1, 2, 3, 4]]);
    expect(padRows.map((row) => row.map(padLetter).join(""))).toEqual(["1234", "QWER", "ASDF", "ZXCV"]);
    expect([padNote(0), padNote(15)]).toEqual([36, 51]);
    expect(padsNoteText).toBe(
      "Select a sound in any list, then “Add selected”. Pads play from MIDI notes 36–51 (C1–D#2) and the keys Z X C V / A S D F / Q W E R / 1 2 3 4."
    );
  });
});

describe("presses the page leaves alone", () => {
  const rows: [string, Partial<InstrumentKeyPress>, SamplerMode, boolean][] = [
    ["a plain press", {}, "keys", true],
    ["a plain press on a pad", {}, "kit", true],
    ["a repeat", { repeat: true }, "keys", false],
    ["with Ctrl", { ctrlKey: true }, "keys", false],
    ["with Meta", { metaKey: true }, "kit", false],
    ["with Alt", { altKey: true }, "keys", false],
    // Shift is no command: it plays.
    ["typed into a search field", { target: { tagName: "INPUT", type: "search" } }, "keys", false],
    ["typed into a text input", { target: { tagName: "INPUT" } }, "kit", false],
    ["typed into a text area", { target: { tagName: "TEXTAREA" } }, "keys", false],
    ["typed into editable text", { target: { tagName: "DIV", isContentEditable: true } }, "keys", false],
    ["on a focused button", { target: { tagName: "BUTTON" } }, "keys", true],
    ["on a slider", { target: { tagName: "INPUT", type: "range" } }, "keys", true],
    ["while off", {}, "off", false],
    ["while a dialog or a menu is open", { overlay: true }, "keys", false],
    ["on a pad while a dialog or a menu is open", { overlay: true }, "kit", false],
  ];
  test.each(rows)("%s", (_, changes, mode, plays) => {
    expect(keyCommand(press("a", changes), mode, 0) !== null).toBe(plays);
    if (mode === "keys") expect(keyCommand(press("z", changes), mode, 0) !== null).toBe(plays);
  });
});

describe("note names on the instrument page", () => {
  test.each([
    [60, "C3"],
    [36, "C1"],
    [51, "D#2"],
    [61, "C#3"],
    [59, "B2"],
    [48, "C2"],
    [0, "C-2"],
    [11, "B-2"],
    [12, "C-1"],
    [127, "G8"],
  ])("%i is %s", (note, name) => expect(noteName(note)).toBe(name));
});
