// What the piano roll shows of an item's notes: the pitch range, the length in beats, where the
// playhead stands and the title line.
import type { MidiItem, MidiNote } from "../../types";
import { midiNoteName } from "./midiNoteNames";

export const rangeNotes = 2000;
export const minRollHeight = 12;

export interface RollRange {
  low: number;
  high: number;
}

// The first 2000 notes set the range, two notes more each way, at least 12 notes tall, within 0..127.
export function rollRange(notes: readonly MidiNote[]): RollRange {
  let low = Infinity;
  let high = -Infinity;
  for (const note of notes.slice(0, rangeNotes)) {
    low = Math.min(low, note[2]);
    high = Math.max(high, note[2]);
  }
  if (low > high) (low = 60), (high = 60);
  low -= 2;
  high += 2;
  const missing = minRollHeight - (high - low + 1);
  if (missing > 0) {
    low -= Math.floor(missing / 2);
    high += Math.ceil(missing / 2);
  }
  if (low < 0) (high -= low), (low = 0);
  if (high > 127) (low -= high - 127), (high = 127);
  return { low: Math.max(0, low), high };
}

// Whole bars of four beats, at least one; an end a hair past a bar line does not add a bar.
export function rollLengthBeats(notes: readonly MidiNote[], ppq: number): number {
  if (ppq <= 0) return 4;
  let end = 0;
  for (const [start, length] of notes) end = Math.max(end, start + length);
  return Math.max(4, 4 * Math.ceil(end / ppq / 4 - 0.000001));
}

export function playheadBeat(beat: number, lengthBeats: number): number {
  if (!(lengthBeats > 0) || !Number.isFinite(beat)) return 0;
  return ((beat % lengthBeats) + lengthBeats) % lengthBeats;
}

// The lowest and highest note of the item, for the title; null without notes.
export function noteSpan(notes: readonly MidiNote[]): RollRange | null {
  if (notes.length === 0) return null;
  let low = 127;
  let high = 0;
  for (const note of notes) (low = Math.min(low, note[2])), (high = Math.max(high, note[2]));
  return { low, high };
}

const tempoText = (bpm: number) => String(Math.round(bpm * 100) / 100);

// "<tempo> BPM (file <file tempo>)" when the playing tempo is not the file's, then the key, the bars
// and the note range.
export function rollTitle(item: Pick<MidiItem, "key" | "bars">, fileBpm: number | null, tempo: number, lengthBeats: number, range: RollRange | null): string {
  const parts: string[] = [];
  if (tempo > 0) {
    const differs = fileBpm !== null && fileBpm > 0 && Math.abs(tempo - fileBpm) > 0.05;
    parts.push(differs ? `${tempoText(tempo)} BPM (file ${tempoText(fileBpm)})` : `${tempoText(tempo)} BPM`);
  } else if (fileBpm !== null && fileBpm > 0) parts.push(`${tempoText(fileBpm)} BPM`);
  if (item.key !== null && item.key !== "") parts.push(item.key);
  const bars = item.bars > 0 ? item.bars : lengthBeats / 4;
  parts.push(`${bars} ${bars === 1 ? "bar" : "bars"}`);
  if (range !== null) parts.push(`${midiNoteName(range.low)}–${midiNoteName(range.high)}`);
  return parts.join(" · ");
}

// The playhead runs on from the last poll at its tempo, but not much longer than a few polls.
const maxRunOnMs = 250;

// Where the playhead is drawn between two polls.
export interface RollClock {
  playing: boolean;
  loop: boolean;
  beat: number;
  bpm: number;
  polledAt: number;
}

export function beatNow(clock: RollClock, lengthBeats: number, now: number): number {
  const ran = Math.min(maxRunOnMs, Math.max(0, now - clock.polledAt));
  const beat = clock.beat + (ran / 60_000) * clock.bpm;
  return clock.loop ? playheadBeat(beat, lengthBeats) : Math.min(beat, lengthBeats);
}
