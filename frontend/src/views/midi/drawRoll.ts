// Draws the piano roll on a canvas sized in device pixels: rows per note (black keys darker), beat
// and bar lines, the notes as rounded bars coloured by velocity, a gutter of note names and the
// playhead.
import type { MidiNote } from "../../types";
import { midiNoteName } from "./midiNoteNames";
import type { RollRange } from "./pianoRollRules";

export interface RollColours {
  background: string;
  blackRow: string;
  beatLine: string;
  barLine: string;
  note: string;
  noteEdge: string;
  gutter: string;
  gutterText: string;
  playhead: string;
}

export interface RollPicture {
  // CSS pixels and the screen's pixels per CSS pixel.
  width: number;
  height: number;
  scale: number;
  notes: readonly MidiNote[];
  ppq: number;
  range: RollRange;
  lengthBeats: number;
  playhead: number | null;
  colours: RollColours;
}

const blackKeys = new Set([1, 3, 6, 8, 10]);
export const gutterWidth = 34;

export function drawRoll(ctx: CanvasRenderingContext2D, p: RollPicture): void {
  const { width, height, scale, range, lengthBeats, colours } = p;
  ctx.setTransform(scale, 0, 0, scale, 0, 0);
  ctx.clearRect(0, 0, width, height);
  ctx.fillStyle = colours.background;
  ctx.fillRect(0, 0, width, height);
  const rows = range.high - range.low + 1;
  const rowH = height / rows;
  const left = gutterWidth;
  const beatW = (width - left) / lengthBeats;
  // Lines fall on whole device pixels so that they stay sharp.
  const snap = (v: number) => (Math.round(v * scale) + 0.5) / scale;
  const rowTop = (note: number) => (range.high - note) * rowH;

  ctx.globalAlpha = 0.6;
  ctx.fillStyle = colours.blackRow;
  for (let note = range.low; note <= range.high; note++) {
    if (blackKeys.has(note % 12)) ctx.fillRect(left, rowTop(note), width - left, rowH);
  }
  ctx.globalAlpha = 1;
  ctx.lineWidth = 1 / scale;
  for (let beat = 0; beat <= lengthBeats; beat++) {
    const bar = beat % 4 === 0;
    ctx.strokeStyle = bar ? colours.barLine : colours.beatLine;
    ctx.lineWidth = (bar ? 1.5 : 1) / scale;
    const x = snap(left + beat * beatW);
    ctx.beginPath();
    ctx.moveTo(x, 0);
    ctx.lineTo(x, height);
    ctx.stroke();
  }

  if (p.ppq > 0) {
    const radius = Math.min(3, rowH / 2.5);
    for (const [start, length, note, velocity] of p.notes) {
      if (note < range.low || note > range.high) continue;
      const x = left + (start / p.ppq) * beatW;
      const w = Math.max(2, (length / p.ppq) * beatW - 1);
      const y = rowTop(note) + Math.min(1, rowH * 0.1);
      const h = Math.max(1.5, rowH - 2 * Math.min(1, rowH * 0.1));
      roundedRect(ctx, x, y, w, h, radius);
      // The grid does not show through a quiet note.
      ctx.fillStyle = colours.background;
      ctx.fill();
      ctx.globalAlpha = 0.35 + 0.65 * Math.min(1, Math.max(0, velocity / 127));
      ctx.fillStyle = colours.note;
      ctx.fill();
      ctx.globalAlpha = 1;
      ctx.strokeStyle = colours.noteEdge;
      ctx.lineWidth = 1 / scale;
      ctx.stroke();
    }
  }

  ctx.fillStyle = colours.gutter;
  ctx.fillRect(0, 0, left, height);
  const fontPx = Math.max(8, Math.min(11, rowH - 1));
  ctx.font = `${fontPx}px system-ui, sans-serif`;
  ctx.textBaseline = "middle";
  ctx.fillStyle = colours.gutterText;
  // Every name when the rows are tall enough, else the Cs only.
  const every = rowH >= 9;
  for (let note = range.low; note <= range.high; note++) {
    if (!every && note % 12 !== 0) continue;
    ctx.fillText(midiNoteName(note), 4, rowTop(note) + rowH / 2);
  }

  if (p.playhead !== null) {
    const x = snap(left + p.playhead * beatW);
    ctx.strokeStyle = colours.playhead;
    ctx.lineWidth = 2 / scale;
    ctx.beginPath();
    ctx.moveTo(x, 0);
    ctx.lineTo(x, height);
    ctx.stroke();
  }
}

function roundedRect(ctx: CanvasRenderingContext2D, x: number, y: number, w: number, h: number, r: number): void {
  const radius = Math.max(0, Math.min(r, w / 2, h / 2));
  ctx.beginPath();
  ctx.moveTo(x + radius, y);
  ctx.arcTo(x + w, y, x + w, y + h, radius);
  ctx.arcTo(x + w, y + h, x, y + h, radius);
  ctx.arcTo(x, y + h, x, y, radius);
  ctx.arcTo(x, y, x + w, y, radius);
  ctx.closePath();
}
