// How a sound's numbers read in the list and the detail panel.
import type { Sound } from "../../types";

export function timeText(seconds: number): string {
  if (!Number.isFinite(seconds) || seconds <= 0) return "0:00";
  // A short one-shot reads 0:01, not 0:00.
  const whole = Math.max(1, Math.round(seconds));
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, "0")}`;
}

// Short sounds in seconds with two decimals, the rest as the list shows them.
export function lengthText(seconds: number): string {
  if (Number.isFinite(seconds) && seconds > 0 && seconds < 10) return `${seconds.toFixed(2)} s`;
  return timeText(seconds);
}

export function sizeText(bytes: number): string {
  if (!Number.isFinite(bytes) || bytes <= 0) return "—";
  if (bytes < 1024) return `${Math.round(bytes)} B`;
  if (bytes < 1024 * 1024) return `${Math.round(bytes / 1024)} KB`;
  if (bytes < 1024 * 1024 * 1024) return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
  return `${(bytes / (1024 * 1024 * 1024)).toFixed(1)} GB`;
}

function channelsText(channels: number): string {
  if (channels === 1) return "Mono";
  if (channels === 2) return "Stereo";
  return channels > 2 ? `${channels} channels` : "";
}

export function formatText(sound: Pick<Sound, "format" | "sampleRate" | "channels">): string {
  const parts = [
    sound.format.toUpperCase(),
    sound.sampleRate > 0 ? `${(sound.sampleRate / 1000).toFixed(1)} kHz` : "",
    channelsText(sound.channels),
  ];
  const shown = parts.filter((part) => part !== "");
  return shown.length === 0 ? "—" : shown.join(" · ");
}

export const typeText = (sound: Pick<Sound, "loop">) => (sound.loop ? "Loop" : "One-shot");
export const keyText = (sound: Pick<Sound, "key">) => sound.key ?? "—";
export const bpmText = (sound: Pick<Sound, "bpm">) => (sound.bpm === null ? "—" : String(sound.bpm));

// The parts of the category path, each one a chip.
export function categoryParts(category: string): string[] {
  return category.split("/").map((part) => part.trim()).filter((part) => part !== "");
}
