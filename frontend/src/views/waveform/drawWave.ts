// Draws the bars into a canvas at the screen's own pixel density, so they stay crisp on HiDPI screens.
import { drawsOutline, isPlayed, outlinePoints, waveBars, type Bar } from "./peaks";

export interface CanvasSize {
  width: number;
  height: number;
}

export function canvasSize(cssWidth: number, cssHeight: number, pixelRatio: number): CanvasSize {
  const ratio = pixelRatio > 0 && Number.isFinite(pixelRatio) ? pixelRatio : 1;
  return { width: Math.max(1, Math.round(cssWidth * ratio)), height: Math.max(1, Math.round(cssHeight * ratio)) };
}

export interface WaveColors {
  played: string;
  rest: string;
  head: string;
}

export const waveColors: WaveColors = { played: "#7aa2ff", rest: "#59616d", head: "#e6e8eb" };

// The theme's colours (its --wave-* variables); a missing one keeps the dark theme's.
export function waveColorsFrom(read: (name: string) => string): WaveColors {
  const pick = (name: string, fallback: string) => read(name).trim() || fallback;
  return { played: pick("--wave-played", waveColors.played), rest: pick("--wave-rest", waveColors.rest), head: pick("--wave-head", waveColors.head) };
}

// One bar in device pixels, centred on the middle line and snapped to whole pixels.
export function barRect(bar: Bar, height: number, ratio: number): [number, number, number, number] {
  const x = Math.round(bar.x * ratio);
  const w = Math.max(1, Math.round(bar.width * ratio));
  const full = Math.round(height * ratio);
  let h = Math.min(full, Math.max(Math.round(ratio), Math.round(bar.value * full * 0.92)));
  // Same parity as the canvas, so that each bar sits exactly on the middle line.
  if ((full - h) % 2 !== 0) h += h < full ? 1 : -1;
  return [x, (full - h) / 2, w, h];
}

type Rect = [number, number, number, number];

// Without peaks (the library keeps none) the row still shows where the sound is and how far it played:
// a middle line, the played part first.
export function flatLine(canvasWidth: number, canvasHeight: number, ratio: number, fraction: number | null): { played: Rect; rest: Rect } {
  const thick = Math.max(1, Math.round(ratio));
  const y = Math.floor((canvasHeight - thick) / 2);
  const split = fraction === null ? 0 : Math.min(canvasWidth, Math.max(0, Math.round(fraction * canvasWidth)));
  return { played: [0, y, split, thick], rest: [split, y, canvasWidth - split, thick] };
}

export function drawWave(
  context: CanvasRenderingContext2D,
  peaks: readonly number[],
  cssWidth: number,
  cssHeight: number,
  ratio: number,
  fraction: number | null,
  colors: WaveColors = waveColors
): void {
  context.setTransform(1, 0, 0, 1, 0, 0);
  context.clearRect(0, 0, context.canvas.width, context.canvas.height);
  if (peaks.length === 0) {
    const line = flatLine(context.canvas.width, context.canvas.height, ratio, fraction);
    context.fillStyle = colors.played;
    context.fillRect(...line.played);
    context.fillStyle = colors.rest;
    context.fillRect(...line.rest);
  } else if (drawsOutline(peaks.length, cssWidth)) drawOutline(context, peaks, cssWidth, cssHeight, ratio, fraction, colors);
  else drawBars(context, peaks, cssWidth, cssHeight, ratio, fraction, colors);
  if (fraction !== null) {
    context.fillStyle = colors.head;
    context.fillRect(Math.min(context.canvas.width - Math.round(ratio), Math.round(fraction * cssWidth * ratio)), 0, Math.max(1, Math.round(ratio)), context.canvas.height);
  }
}

function drawBars(context: CanvasRenderingContext2D, peaks: readonly number[], cssWidth: number, cssHeight: number, ratio: number, fraction: number | null, colors: WaveColors) {
  for (const bar of waveBars(peaks, cssWidth)) {
    context.fillStyle = isPlayed(bar, fraction, cssWidth) ? colors.played : colors.rest;
    const [x, y, w, h] = barRect(bar, cssHeight, ratio);
    context.fillRect(x, y, w, h);
  }
}

// A mirrored outline through the peaks; the played part is the same shape clipped to the position.
function drawOutline(context: CanvasRenderingContext2D, peaks: readonly number[], cssWidth: number, cssHeight: number, ratio: number, fraction: number | null, colors: WaveColors) {
  const points = outlinePoints(peaks, cssWidth);
  const middle = (cssHeight * ratio) / 2;
  const reach = middle * 0.92;
  const shape = () => {
    context.beginPath();
    context.moveTo(0, middle);
    for (const [x, v] of points) context.lineTo(x * ratio, middle - Math.max(0.5 * ratio, v * reach));
    for (let i = points.length - 1; i >= 0; i--) context.lineTo(points[i]![0] * ratio, middle + Math.max(0.5 * ratio, points[i]![1] * reach));
    context.closePath();
  };
  context.fillStyle = colors.rest;
  shape();
  context.fill();
  if (fraction === null || fraction <= 0) return;
  context.save();
  context.beginPath();
  context.rect(0, 0, fraction * cssWidth * ratio, cssHeight * ratio);
  context.clip();
  context.fillStyle = colors.played;
  shape();
  context.fill();
  context.restore();
}
