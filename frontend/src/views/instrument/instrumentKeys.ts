// The instrument page's pure rules: which note a computer key or a piano key plays, how notes are
// named here, and which key presses the page leaves alone.
import { KEY_NAMES } from "../../browse/keys";
import type { SamplerMode } from "../../types";
import { targetKind, type TargetLike } from "../keys/keyAction";

export const rootNote = 60;
export const pianoKeys = 36;
export const lowestPianoNote = 48;
export const octaveLimit = 3;
export const padCount = 16;
export const firstPadNote = 36;
export const lastPadNote = firstPadNote + padCount - 1;
// A key or pad pressed on screen or from the computer keyboard.
export const noteVelocity = 0.9;

// Semitones 0 to 15 above the root (shifted by octaves); z and x move the octave.
const pianoLetters = "awsedftgyhujkolp";
// Pads in order: the bottom row first, as the pads are laid out.
const padLetters = "zxcvasdfqwer1234";

export function clampOctave(octave: number): number {
  return Math.min(octaveLimit, Math.max(-octaveLimit, Math.trunc(octave)));
}

// The twelve key names and the octave floor(n / 12) - 2, so that 60 is "C3".
export function noteName(note: number): string {
  return `${KEY_NAMES[((note % 12) + 12) % 12]}${Math.floor(note / 12) - 2}`;
}

export const isBlackKey = (note: number) => [1, 3, 6, 8, 10].includes(((note % 12) + 12) % 12);

// The 36 notes the piano shows for an octave shift.
export function pianoNotes(octave: number): number[] {
  const first = lowestPianoNote + 12 * clampOctave(octave);
  return Array.from({ length: pianoKeys }, (_, i) => first + i);
}

export const padNote = (pad: number) => firstPadNote + pad;

// Four rows of four, pads 13 to 16 on top and 1 to 4 at the bottom.
export const padRows: readonly (readonly number[])[] = [
  [12, 13, 14, 15],
  [8, 9, 10, 11],
  [4, 5, 6, 7],
  [0, 1, 2, 3],
];

export const padLetter = (pad: number) => padLetters[pad]?.toUpperCase() ?? "";

// The computer key that plays a note of the piano at the shift, or "" when none does.
export function pianoLetter(note: number, octave: number): string {
  const offset = note - (rootNote + 12 * clampOctave(octave));
  return offset >= 0 && offset < pianoLetters.length ? pianoLetters[offset]!.toUpperCase() : "";
}

export interface InstrumentKeyPress {
  key: string;
  repeat: boolean;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  target: TargetLike | null;
  // A dialog or a menu is open over the page.
  overlay: boolean;
}

export type KeyCommand = { kind: "note"; note: number } | { kind: "octave"; by: 1 | -1 };

// What a key-down does on the page, or null when it is left alone: repeats, presses with Ctrl, Meta
// or Alt, typing into a text field, anything while a dialog or a menu is open, and the "off" mode.
export function keyCommand(press: InstrumentKeyPress, mode: SamplerMode, octave: number): KeyCommand | null {
  if (press.overlay || press.repeat || press.ctrlKey || press.metaKey || press.altKey) return null;
  if (mode === "off" || targetKind(press.target) === "text") return null;
  const key = press.key.length === 1 ? press.key.toLowerCase() : "";
  if (key === "") return null;
  if (mode === "kit") {
    const pad = padLetters.indexOf(key);
    return pad < 0 ? null : { kind: "note", note: padNote(pad) };
  }
  if (key === "z" || key === "x") return { kind: "octave", by: key === "z" ? -1 : 1 };
  const offset = pianoLetters.indexOf(key);
  return offset < 0 ? null : { kind: "note", note: rootNote + 12 * clampOctave(octave) + offset };
}

export const padsNoteText = `Select a sound in any list, then “Add selected”. Pads play from MIDI notes ${firstPadNote}–${lastPadNote} (${noteName(firstPadNote)}–${noteName(lastPadNote)}) and the keys Z X C V / A S D F / Q W E R / 1 2 3 4.`;
export const keysNoteText =
  "Computer keys: A W S E D F T G Y H U J K play notes from C3; Z / X change the octave. C3 plays the sound at its own pitch.";
export const offText = "MIDI from your keyboard and DAW is ignored while this is off.";
