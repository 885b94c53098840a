// The edit dialog's rules: the controls' limits and steps, what the program is asked to render and
// the name of the edited copy.
import { tempoChanges } from "../../browse/dragCopy";
import type { PlayOptions, RenderOptions } from "../../types";

// Start and end never come closer than this, whichever one moves.
export const MIN_GAP = 0.01;
// Within this of the length the end is the sound's own end.
const END_TOLERANCE = 0.001;
const SECOND_STEPS = 1000;
// Slider values are binary fractions: a hair of slack keeps 0.01 apart from reading as 0.00999.
const HAIR = 1e-6;

export const pitchRange = { min: -12, max: 12, step: 1 } as const;
export const fadeInRange = { min: 0, max: 2000, step: 10 } as const;
export const fadeOutRange = { min: 0, max: 4000, step: 10 } as const;
export const secondStep = 1 / SECOND_STEPS;

export interface EditChoice {
  start: number;
  end: number;
  semitones: number;
  fadeInMs: number;
  fadeOutMs: number;
  reverse: boolean;
  normalize: boolean;
  matchTempo: boolean;
}

// What the sound's tempo is and what it would be matched to; both 0 when there is nothing to match.
export interface TempoMatch {
  soundBpm: number;
  projectBpm: number;
}

// The sliders run over the sound's length; a sound too short to cut keeps its whole length.
export const editLength = (duration: number) => (Number.isFinite(duration) && duration > 0 ? duration : 0);
export const canCut = (length: number) => length >= 2 * MIN_GAP - HAIR;

export function startingChoice(length: number): EditChoice {
  return { start: 0, end: length, semitones: 0, fadeInMs: 0, fadeOutMs: 0, reverse: false, normalize: false, matchTempo: false };
}

const down = (seconds: number) => Math.floor(seconds * SECOND_STEPS + HAIR) / SECOND_STEPS;
const up = (seconds: number) => Math.ceil(seconds * SECOND_STEPS - HAIR) / SECOND_STEPS;
const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

// The start moves within the length and stops short of the end by the gap.
export function moveStart(choice: EditChoice, value: number, length: number): EditChoice {
  if (!canCut(length) || !Number.isFinite(value)) return choice;
  return { ...choice, start: clamp(Math.round(value * SECOND_STEPS) / SECOND_STEPS, 0, down(choice.end - MIN_GAP)) };
}

// The end moves within the length and stops short of the start by the gap; the length itself is
// reachable even when it is not a whole step.
export function moveEnd(choice: EditChoice, value: number, length: number): EditChoice {
  if (!canCut(length) || !Number.isFinite(value)) return choice;
  const end = value >= length - END_TOLERANCE ? length : Math.round(value * SECOND_STEPS) / SECOND_STEPS;
  return { ...choice, end: clamp(end, Math.min(length, up(choice.start + MIN_GAP)), length) };
}

export function snapped(value: number, range: { min: number; max: number; step: number }): number {
  if (!Number.isFinite(value)) return range.min;
  return clamp(Math.round(value / range.step) * range.step, range.min, range.max);
}

// The project tempo is the preview's synced target; a loop with a BPM is matched to it.
export function tempoMatchOf(options: PlayOptions): TempoMatch {
  return tempoChanges(options) ? { soundBpm: options.soundBpm, projectBpm: options.targetBpm } : { soundBpm: 0, projectBpm: 0 };
}

export const showsTempoMatch = (match: TempoMatch) => match.soundBpm > 0 && match.projectBpm > 0;

const bpmNumber = (bpm: number) => String(Math.round(bpm * 100) / 100);

export const tempoMatchText = (match: TempoMatch) =>
  `Match project tempo (${bpmNumber(match.soundBpm)} → ${bpmNumber(match.projectBpm)} BPM)`;

const matching = (choice: EditChoice, match: TempoMatch) => choice.matchTempo && showsTempoMatch(match);
const endOption = (choice: EditChoice, length: number) => (Math.abs(choice.end - length) <= END_TOLERANCE + HAIR ? 0 : choice.end);
const cuts = (choice: EditChoice, length: number) => choice.start > 0 || endOption(choice, length) > 0;

export function renderOptionsOf(choice: EditChoice, length: number, match: TempoMatch): Required<RenderOptions> {
  const tempo = matching(choice, match);
  return {
    start: choice.start,
    end: endOption(choice, length),
    reverse: choice.reverse,
    semitones: choice.semitones,
    soundBpm: tempo ? match.soundBpm : 0,
    targetBpm: tempo ? match.projectBpm : 0,
    fadeIn: choice.fadeInMs / 1000,
    fadeOut: choice.fadeOutMs / 1000,
    normalize: choice.normalize,
  };
}

export const semitoneText = (semitones: number) => `${semitones > 0 ? "+" : ""}${semitones} st`;
export const secondsText = (seconds: number) => `${seconds.toFixed(3)} s`;
export const msText = (ms: number) => `${Math.round(ms)} ms`;

// The copy's name: its present changes, or "edit" when there are none.
export function editName(choice: EditChoice, length: number, match: TempoMatch): string {
  const parts: string[] = [];
  if (matching(choice, match)) parts.push(`${Math.round(match.projectBpm)} BPM`);
  if (choice.semitones !== 0) parts.push(semitoneText(choice.semitones));
  if (choice.reverse) parts.push("rev");
  if (cuts(choice, length)) parts.push("cut");
  return parts.length === 0 ? "edit" : parts.join(" ");
}

export const downloadFirstText = "Download this sound first — edits start from the full-quality original.";
export const editNote = "The original stays as it is. Edited copies go to the “Edited” folder of your library.";
export const copyGoneText = "This edited copy is no longer on your computer — save it again.";

export function renderErrorText(error: string): string {
  if (error === "download_first") return downloadFirstText;
  if (error === "bad_request" || error === "error") return "Something went wrong. Please try again.";
  return error;
}

export const savedText = (name: string) => `✓ Saved “${name}”`;
