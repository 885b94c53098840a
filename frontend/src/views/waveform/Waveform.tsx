import { memo, useLayoutEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import { currentAppearance, eventScale, watchAppearance } from "../account/appearance";
import { canvasSize, drawWave, waveColorsFrom } from "./drawWave";
import { clickKind } from "../list/chooseRows";
import { decodePeaks, seekFraction } from "./peaks";

interface Props {
  peaks: string;
  // Played part, 0 to 1, or null while this sound is not the previewed one.
  fraction: number | null;
  // The CSS width when the owner knows it (every row of a list has the same); else it is measured.
  width?: number;
  height: number;
  onSeek?(fraction: number): void;
}

interface WaveClick {
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  clientX: number;
  currentTarget: { getBoundingClientRect(): { left: number; width: number } };
  stopPropagation(): void;
}

// A plain click seeks; a Ctrl, Cmd or Shift click is left to the row under it, which chooses.
export function waveClick(event: WaveClick, onSeek: (fraction: number) => void, scale = 1) {
  if (clickKind(event) !== "plain") return;
  event.stopPropagation();
  const box = event.currentTarget.getBoundingClientRect();
  onSeek(seekFraction(event.clientX / scale - box.left, box.width));
}

const ratioNow = () => (typeof window === "undefined" ? 1 : window.devicePixelRatio || 1);

// The canvas is drawn again only when the peaks, the size, the position or the look change.
function Waveform({ peaks, fraction, width, height, onSeek }: Props) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const [measured, setMeasured] = useState(0);
  const decoded = useMemo(() => decodePeaks(peaks), [peaks]);
  const cssWidth = width ?? measured;
  const appearance = useSyncExternalStore(watchAppearance, currentAppearance, currentAppearance);
  // CSS zoom enlarges the canvas on screen without telling devicePixelRatio; drawing at both keeps it crisp.
  const ratio = ratioNow() * appearance.zoom;

  useLayoutEffect(() => {
    if (width !== undefined || canvas.current === null) return;
    const element = canvas.current;
    setMeasured(element.clientWidth);
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => setMeasured(element.clientWidth));
    observer.observe(element);
    return () => observer.disconnect();
  }, [width]);

  // Drawn before the frame is shown, so a row scrolled into view never appears without its waveform.
  useLayoutEffect(() => {
    const element = canvas.current;
    const context = element?.getContext("2d");
    if (!element || !context || cssWidth <= 0) return;
    const size = canvasSize(cssWidth, height, ratio);
    if (element.width !== size.width) element.width = size.width;
    if (element.height !== size.height) element.height = size.height;
    const style = getComputedStyle(element);
    drawWave(context, decoded, cssWidth, height, ratio, fraction, waveColorsFrom((name) => style.getPropertyValue(name)));
  }, [decoded, cssWidth, height, ratio, fraction, appearance]);

  const seek = onSeek ? (event: React.MouseEvent<HTMLCanvasElement>) => waveClick(event, onSeek, eventScale()) : undefined;
  return (
    <canvas
      ref={canvas}
      className="waveform"
      data-role="waveform"
      style={width === undefined ? { height } : { width, height }}
      onClick={seek}
      aria-hidden="true"
    />
  );
}

export default memo(Waveform);
