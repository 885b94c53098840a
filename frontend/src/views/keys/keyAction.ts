// Which shortcut a key press is, from the press and what the page shows: pure, so that every key and
// every exception is one row of a table.
import type { PreviewState, Sound } from "../../types";

export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
}

// Where the press happened: a text field takes every key but Ctrl+F; a control (slider, check box)
// or a button keeps its own Space, Enter and arrows.
export type KeyTarget = "page" | "text" | "control" | "button";

export interface KeyContext {
  target: KeyTarget;
  // A dialog or a menu is open.
  overlay: boolean;
  // Single letters belong to the instrument page.
  instrument: boolean;
  chosen: number;
  panelOpen: boolean;
  // The sound playing, else the selected one.
  current: boolean;
  currentPreviewed: boolean;
  selected: boolean;
}

export type KeyAction =
  | { kind: "focusSearch" }
  | { kind: "clearChosen" }
  | { kind: "closePanel" }
  | { kind: "chooseAll" }
  | { kind: "openSettings" }
  | { kind: "like" }
  | { kind: "download" }
  | { kind: "edit" }
  | { kind: "seek"; by: number }
  | { kind: "step"; by: 1 | -1 }
  | { kind: "toggle" }
  | { kind: "playSelected" };

const ownKeys = new Set([" ", "Enter", "ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown"]);
const letters: Record<string, KeyAction> = { l: { kind: "like" }, d: { kind: "download" }, e: { kind: "edit" } };

export function keyAction(press: KeyPress, context: KeyContext): KeyAction | null {
  if (context.overlay) return null;
  const command = press.ctrlKey || press.metaKey;
  const key = press.key.length === 1 ? press.key.toLowerCase() : press.key;
  if (command && !press.altKey && key === "f") return { kind: "focusSearch" };
  if (context.target === "text") return null;
  if (command || press.altKey) return command && !press.altKey && key === "a" ? { kind: "chooseAll" } : null;
  if (key === "/") return { kind: "focusSearch" };
  if (key === "?") return { kind: "openSettings" };
  if (key === "Escape") {
    if (context.chosen > 0) return { kind: "clearChosen" };
    return context.panelOpen ? { kind: "closePanel" } : null;
  }
  if (context.target !== "page" && ownKeys.has(key)) return null;
  if (!context.current) return null;
  const letter = letters[key];
  if (letter !== undefined) return context.instrument ? null : letter;
  switch (key) {
    case "ArrowLeft":
    case "ArrowRight":
      return context.currentPreviewed ? { kind: "seek", by: key === "ArrowLeft" ? -0.1 : 0.1 } : null;
    case "ArrowDown":
      return { kind: "step", by: 1 };
    case "ArrowUp":
      return { kind: "step", by: -1 };
    case " ":
      return { kind: "toggle" };
    case "Enter":
      return context.selected ? { kind: "playSelected" } : null;
    default:
      return null;
  }
}

export function currentSound(nowPlaying: Sound | null, preview: PreviewState, selected: Sound | null): Sound | null {
  if (nowPlaying !== null && preview.id === nowPlaying.id && (preview.playing || preview.loading)) return nowPlaying;
  return selected;
}

// The last possible start stays just before the end, where a seek still plays something.
export function seekFraction(preview: PreviewState, by: number): number {
  const at = preview.length > 0 ? preview.position / preview.length : 0;
  return Math.min(0.999, Math.max(0, at + by));
}

export interface TargetLike {
  tagName?: string;
  type?: string;
  isContentEditable?: boolean;
}

const controlTypes = new Set(["range", "checkbox", "radio", "color", "file"]);
const buttonTypes = new Set(["button", "submit", "reset", "image"]);

export function targetKind(target: TargetLike | null): KeyTarget {
  if (target === null) return "page";
  if (target.isContentEditable) return "text";
  switch ((target.tagName ?? "").toUpperCase()) {
    case "TEXTAREA":
    case "SELECT":
      return "text";
    case "INPUT": {
      const type = (target.type ?? "text").toLowerCase();
      if (controlTypes.has(type)) return "control";
      return buttonTypes.has(type) ? "button" : "text";
    }
    case "BUTTON":
    case "A":
      return "button";
    default:
      return "page";
  }
}
