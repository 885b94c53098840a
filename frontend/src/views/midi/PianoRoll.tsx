import { useEffect, useRef } from "react";
import type { MidiNote } from "../../types";
import { eventScale, watchAppearance } from "../account/appearance";
import { drawRoll, type RollColours } from "./drawRoll";
import { beatNow, type RollClock, type RollRange } from "./pianoRollRules";

interface Props {
  notes: readonly MidiNote[];
  ppq: number;
  range: RollRange;
  lengthBeats: number;
  clock: RollClock;
}

const colourNames: Record<keyof RollColours, string> = {
  background: "--roll-background",
  blackRow: "--roll-black-row",
  beatLine: "--roll-beat-line",
  barLine: "--roll-bar-line",
  note: "--roll-note",
  noteEdge: "--roll-note-edge",
  gutter: "--roll-gutter",
  gutterText: "--roll-gutter-text",
  playhead: "--roll-playhead",
};

function readColours(element: Element): RollColours {
  const style = getComputedStyle(element);
  const entries = Object.entries(colourNames).map(([key, name]) => [key, style.getPropertyValue(name).trim() || "#888"]);
  return Object.fromEntries(entries) as unknown as RollColours;
}


// A canvas at the screen's pixel density, redrawn when its box or the screen's density changes and
// on every frame while the clip plays.
export default function PianoRoll({ notes, ppq, range, lengthBeats, clock }: Props) {
  const canvas = useRef<HTMLCanvasElement | null>(null);
  const props = useRef({ notes, ppq, range, lengthBeats, clock });
  props.current = { notes, ppq, range, lengthBeats, clock };

  useEffect(() => {
    const element = canvas.current;
    if (element === null) return;
    let frame = 0;
    let colours: RollColours | null = null;
    const draw = () => {
      const p = props.current;
      const box = element.getBoundingClientRect();
      // Under the page's zoom the box is measured before the zoom; the screen shows it after.
      const scale = (window.devicePixelRatio || 1) * eventScale();
      const w = Math.max(1, Math.round(box.width * scale));
      const h = Math.max(1, Math.round(box.height * scale));
      if (element.width !== w || element.height !== h) {
        element.width = w;
        element.height = h;
      }
      colours ??= readColours(element);
      const ctx = element.getContext("2d");
      const head = p.clock.playing ? beatNow(p.clock, p.lengthBeats, Date.now()) : null;
      element.dataset.beat = (head ?? 0).toFixed(3);
      if (ctx === null) return;
      drawRoll(ctx, { width: w / scale, height: h / scale, scale, notes: p.notes, ppq: p.ppq, range: p.range, lengthBeats: p.lengthBeats, playhead: head, colours });
    };
    const tick = () => {
      draw();
      frame = props.current.clock.playing ? requestAnimationFrame(tick) : 0;
    };
    const redraw = () => {
      if (frame === 0) tick();
    };
    const resized = new ResizeObserver(() => draw());
    resized.observe(element);
    // Moved to a screen of another density: the box stays, the pixels change.
    let density: MediaQueryList | null = null;
    const densityChanged = () => {
      density?.removeEventListener("change", densityChanged);
      density = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
      density.addEventListener("change", densityChanged);
      draw();
    };
    densityChanged();
    // The theme changes the colours, the zoom the pixels.
    const unwatch = watchAppearance(() => {
      colours = null;
      draw();
    });
    element.addEventListener("velmoranth-redraw", redraw);
    redraw();
    return () => {
      cancelAnimationFrame(frame);
      frame = 0;
      resized.disconnect();
      density?.removeEventListener("change", densityChanged);
      unwatch();
      element.removeEventListener("velmoranth-redraw", redraw);
    };
  }, []);

  // New notes, range or clock: draw again (and start the frames when the clip plays).
  useEffect(() => {
    canvas.current?.dispatchEvent(new Event("velmoranth-redraw"));
  }, [notes, ppq, range, lengthBeats, clock]);

  return (
    <canvas
      ref={canvas}
      className="piano-roll"
      data-role="piano-roll"
      data-length-beats={lengthBeats}
      data-low={range.low}
      data-high={range.high}
      data-beat="0.000"
      aria-hidden="true"
    />
  );
}
