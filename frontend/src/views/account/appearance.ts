// The theme and the interface size the user chose, as the document element carries them.
import type { Prefs, Theme } from "../../types";

export const zoomLowest = 80;
export const zoomHighest = 140;
export const zoomStep = 5;

export const zoomSteps: readonly number[] = Array.from(
  { length: (zoomHighest - zoomLowest) / zoomStep + 1 },
  (_, i) => zoomLowest + i * zoomStep
);

// A stored scale (1 = 100 %) as the nearest offered percentage.
export function zoomPercent(scale: number): number {
  if (!Number.isFinite(scale)) return 100;
  const nearest = Math.round((scale * 100) / zoomStep) * zoomStep;
  return Math.min(zoomHighest, Math.max(zoomLowest, nearest));
}

export function scaleOfPercent(percent: number): number {
  return zoomPercent(percent / 100) / 100;
}

export interface Appearance {
  theme: Theme;
  zoom: number;
}

export const defaultAppearance: Appearance = { theme: "dark", zoom: 1 };

// The page is laid out for windows of at least this size (the editor's smallest).
export const smallestLayout = { width: 860, height: 560 };

// Above 100 % the page grows only as far as the window still holds the smallest layout: at 140 % an
// 860 x 560 window would otherwise have room for 614 x 400 pixels of page and cut off the top bar's
// and the player's right-hand controls. A larger window gets the whole chosen size.
export function fittedZoom(zoom: number, windowWidth: number, windowHeight: number): number {
  if (!(zoom > 1) || !(windowWidth > 0) || !(windowHeight > 0)) return zoom;
  const room = Math.floor(100 * Math.min(windowWidth / smallestLayout.width, windowHeight / smallestLayout.height)) / 100;
  return Math.max(1, Math.min(zoom, room));
}

export function appearanceOf(prefs: Pick<Prefs, "theme" | "scale">): Appearance {
  return { theme: prefs.theme === "light" ? "light" : "dark", zoom: zoomPercent(prefs.scale) / 100 };
}

export interface AppearanceRoot {
  setAttribute(name: string, value: string): void;
  style: { setProperty(name: string, value: string): void; removeProperty(name: string): unknown };
}

// The whole page scales with CSS zoom on the root, so every pixel size in the style sheets follows.
export function applyAppearance(root: AppearanceRoot, appearance: Appearance): void {
  root.setAttribute("data-theme", appearance.theme);
  if (appearance.zoom === 1) root.style.removeProperty("zoom");
  else root.style.setProperty("zoom", String(appearance.zoom));
  current = appearance;
  for (const listener of listeners) listener();
}

// Canvases draw at the screen's density times the zoom and in the theme's colours, so they follow it.
let current: Appearance = defaultAppearance;
const listeners = new Set<() => void>();

export function currentAppearance(): Appearance {
  return current;
}

export function watchAppearance(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

// How many event pixels (clientX) make one pixel of the boxes getBoundingClientRect measures. The
// web view this was built on measures boxes under a zoomed root in zoomed pixels and events in the
// window's; engines that follow the newer rule measure both alike. The root's box tells which.
export function eventScaleOf(windowWidth: number, rootWidth: number, zoom: number): number {
  if (!(windowWidth > 0) || !(rootWidth > 0) || zoom === 1) return 1;
  const ratio = windowWidth / rootWidth;
  return Math.abs(ratio - zoom) < Math.abs(ratio - 1) ? zoom : 1;
}

export function eventScale(): number {
  if (typeof window === "undefined" || typeof document === "undefined") return 1;
  return eventScaleOf(window.innerWidth, document.documentElement.getBoundingClientRect().width, current.zoom);
}
