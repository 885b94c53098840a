// Musical keys as the page names them: twelve tonics in sharps, each major or minor ("m").
const TONICS = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"] as const;
const LETTERS: Record<string, number> = { C: 0, D: 2, E: 4, F: 5, G: 7, A: 9, B: 11 };

export const KEY_NAMES: readonly string[] = [...TONICS, ...TONICS.map((tonic) => `${tonic}m`)];

export interface ParsedKey {
  tonic: number;
  minor: boolean;
}

const mod12 = (n: number) => ((n % 12) + 12) % 12;

// A letter A to G, an optional "#" or "b" and an optional "m"; anything else is no key. Flats
// (and the rarely written E#, B#, Cb, Fb) read as the sharp-named key of the same pitch.
export function parseKey(text: string | null | undefined): ParsedKey | null {
  const match = /^([A-G])([#b]?)(m?)$/.exec((text ?? "").trim());
  if (match === null) return null;
  const shift = match[2] === "#" ? 1 : match[2] === "b" ? -1 : 0;
  return { tonic: mod12(LETTERS[match[1]!]! + shift), minor: match[3] === "m" };
}

export function keyName(key: ParsedKey): string {
  return `${TONICS[mod12(key.tonic)]}${key.minor ? "m" : ""}`;
}

// The key's own name among the 24, or null when the text is no key.
export function normalKey(text: string | null | undefined): string | null {
  const key = parseKey(text);
  return key === null ? null : keyName(key);
}

// The key, its relative, and the keys a fifth down and up in the same mode; empty for no key.
export function compatibleKeys(text: string | null | undefined): string[] {
  const key = parseKey(text);
  if (key === null) return [];
  const relative = key.minor ? { tonic: key.tonic + 3, minor: false } : { tonic: key.tonic + 9, minor: true };
  return [key, relative, { ...key, tonic: key.tonic + 5 }, { ...key, tonic: key.tonic + 7 }].map(keyName);
}

// Semitones to move a sound in `from` so that it sits in `to`: minors count as their relative
// majors, and the shorter way is taken (-5..6). 0 when either is no key.
export function keyDistance(from: string | null | undefined, to: string | null | undefined): number {
  const a = parseKey(from);
  const b = parseKey(to);
  if (a === null || b === null) return 0;
  const major = (key: ParsedKey) => (key.minor ? key.tonic + 3 : key.tonic);
  const up = mod12(major(b) - major(a));
  return up >= 7 ? up - 12 : up;
}

export function transposeKey(text: string | null | undefined, semitones: number): string | null {
  const key = parseKey(text);
  if (key === null || !Number.isInteger(semitones)) return null;
  return keyName({ tonic: key.tonic + semitones, minor: key.minor });
}
