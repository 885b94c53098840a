// Note names on the MIDI page: the twelve key names and the octave floor(n / 12) - 1, so 60 is "C4".
import { KEY_NAMES } from "../../browse/keys";

export function midiNoteName(note: number): string {
  const n = Math.round(note);
  return `${KEY_NAMES[((n % 12) + 12) % 12]}${Math.floor(n / 12) - 1}`;
}
