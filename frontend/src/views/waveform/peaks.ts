// A sound's waveform as the catalogue sends it: base64 of one byte per slice (0 to 255, the loudest
// sample of the slice), and the bars drawn from it for a given width.
import type { PreviewState } from "../../types";

export function decodePeaks(encoded: string): number[] {
  if (encoded === "" || !/^[A-Za-z0-9+/]*={0,2}$/.test(encoded) || encoded.length % 4 === 1) return [];
  let raw: string;
  try {
    raw = atob(encoded);
  } catch {
    return [];
  }
  const peaks = new Array<number>(raw.length);
  for (let i = 0; i < raw.length; i++) peaks[i] = raw.charCodeAt(i) / 255;
  return peaks;
}

// Bars at least this far apart (CSS pixels); never more bars than peaks.
export const MIN_BAR_PITCH = 3;

export interface Bar {
  x: number;
  width: number;
  // 0 to 1 of the height, at least a hairline so silence still shows as a line.
  value: number;
}

export function waveBars(peaks: readonly number[], width: number, minPitch = MIN_BAR_PITCH): Bar[] {
  if (peaks.length === 0 || !(width > 0)) return [];
  const count = Math.max(1, Math.min(peaks.length, Math.floor(width / minPitch)));
  const pitch = width / count;
  const barWidth = Math.max(1, Math.min(pitch - 1, pitch * 0.7));
  const bars: Bar[] = [];
  for (let i = 0; i < count; i++) {
    const from = Math.floor((i * peaks.length) / count);
    const to = Math.max(from + 1, Math.floor(((i + 1) * peaks.length) / count));
    let value = 0;
    for (let j = from; j < to; j++) value = Math.max(value, peaks[j]!);
    bars.push({ x: i * pitch, width: barWidth, value });
  }
  return bars;
}

// Past this many CSS pixels per peak, bars would turn into blocks: the outline is drawn instead.
export const OUTLINE_FROM_PITCH = 4;

export const drawsOutline = (peakCount: number, width: number) => peakCount > 0 && width / peakCount > OUTLINE_FROM_PITCH;

// The outline's points: each peak at the middle of its slice, from the left edge to the right one.
export function outlinePoints(peaks: readonly number[], width: number): [number, number][] {
  if (peaks.length === 0 || !(width > 0)) return [];
  const step = width / peaks.length;
  const points: [number, number][] = [[0, peaks[0]!]];
  peaks.forEach((value, i) => points.push([(i + 0.5) * step, value]));
  points.push([width, peaks[peaks.length - 1]!]);
  return points;
}

// Where the preview is in this sound, 0 to 1, or null when it is not this sound's.
export function playedFraction(preview: PreviewState, id: string): number | null {
  if (preview.id !== id || !(preview.length > 0)) return null;
  return Math.min(1, Math.max(0, preview.position / preview.length));
}

// A click on the waveform seeks to its place; the very end would finish the preview at once.
export function seekFraction(offsetX: number, width: number): number {
  if (!(width > 0) || !Number.isFinite(offsetX)) return 0;
  return Math.min(0.999, Math.max(0, offsetX / width));
}

// Bars left of the playing position are drawn as played.
export const isPlayed = (bar: Bar, fraction: number | null, width: number) => fraction !== null && bar.x + bar.width / 2 <= fraction * width;
