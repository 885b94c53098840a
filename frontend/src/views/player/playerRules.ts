// What the player bar shows and writes, apart from its markup.
import type { PlayPrefs, PreviewState, Sound, UserData } from "../../types";

export type PlayerState = "idle" | "loading" | "playing";

export const bpmRange = { min: 40, max: 300 } as const;
export const pitchRange = { min: -12, max: 12 } as const;

export function playerState(nowPlaying: Sound | null, preview: PreviewState): PlayerState {
  if (nowPlaying === null || preview.id !== nowPlaying.id) return "idle";
  if (preview.playing) return "playing";
  return preview.loading ? "loading" : "idle";
}

// The position as a fraction of the length, 0 while this sound is not the previewed one.
export function positionOf(nowPlaying: Sound | null, preview: PreviewState): number {
  if (nowPlaying === null || preview.id !== nowPlaying.id || preview.length <= 0) return 0;
  return Math.min(1, Math.max(0, preview.position / preview.length));
}

export function clockText(seconds: number): string {
  const whole = Math.max(0, Math.floor(Number.isFinite(seconds) ? seconds : 0));
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, "0")}`;
}

// A whole number typed into a field, held to its range; null while the text is no number.
export function wholeIn(text: string, range: { min: number; max: number }): number | null {
  const trimmed = text.trim();
  if (!/^[+-]?\d{1,4}$/.test(trimmed)) return null;
  return Math.min(range.max, Math.max(range.min, Number(trimmed)));
}

export function withPlayPrefs(data: UserData, change: Partial<PlayPrefs>): UserData {
  return { ...data, prefs: { ...data.prefs, play: { ...data.prefs.play, ...change } } };
}

export const pitchText = (pitch: number) => (pitch > 0 ? `+${pitch}` : String(pitch));
