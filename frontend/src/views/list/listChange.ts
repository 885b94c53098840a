// How a list given to the sound list relates to the one it showed before.
import type { Sound } from "../../types";

// Equal sounds in the same order: a view that builds its list again on every render gives a new
// array of the same sounds, which must not count as a change.
export function sameSounds(a: readonly Sound[], b: readonly Sound[]): boolean {
  if (a === b) return true;
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

// Another list (other search or order) rather than the same one grown by a page: it starts at its top
// and may ask for its next page again, even at a length asked for before.
export function isReplaced(previousFirstId: string | undefined, sounds: readonly Sound[]): boolean {
  return sounds.length === 0 || sounds[0]!.id !== previousFirstId;
}
