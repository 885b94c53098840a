// What "playMidi" gets for an item: its notes moved by the transposition, the tempo to play at and
// whether the clip follows the host.
import { playOptionsFor } from "../../browse/playOptions";
import type { HostInfo, MidiItem, MidiNotes, PlayPrefs } from "../../types";

export const defaultMidiBpm = 120;

export interface MidiClip {
  json: string;
  bpm: number;
  followHost: boolean;
  semitones: number;
}

const clampPitch = (n: number) => Math.min(127, Math.max(0, Math.round(n)));

// The transposition, the synced target tempo and the host's following are the sounds' own rules
// (an item is no loop of its own: its tempo is its file's).
export function buildClip(item: Pick<MidiItem, "key" | "bpm">, answer: MidiNotes, play: PlayPrefs, host: HostInfo): MidiClip {
  const options = playOptionsFor({ loop: false, bpm: null, key: item.key }, play, host);
  const semitones = options.semitones;
  const notes = answer.notes.map(([start, length, note, velocity]) => [start, length, clampPitch(note + semitones), velocity]);
  return { json: JSON.stringify({ ppq: answer.ppq, notes }), bpm: tempoOf(options.targetBpm, item, answer, play), followHost: options.followHost, semitones };
}

// The synced target when syncing, else the item's tempo, else the file's, else 120.
export function clipTempo(item: Pick<MidiItem, "bpm">, answer: Pick<MidiNotes, "bpm">, play: PlayPrefs, host: HostInfo): number {
  return tempoOf(playOptionsFor({ loop: false, bpm: null, key: null }, play, host).targetBpm, item, answer, play);
}

function tempoOf(target: number, item: Pick<MidiItem, "bpm">, answer: Pick<MidiNotes, "bpm">, play: PlayPrefs): number {
  if (play.sync) return target;
  if (item.bpm !== null && item.bpm > 0) return item.bpm;
  if (answer.bpm !== null && answer.bpm > 0) return answer.bpm;
  return defaultMidiBpm;
}
