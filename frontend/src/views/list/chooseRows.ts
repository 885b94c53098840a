// The chosen set as clicks change it: Ctrl (or Cmd) toggles one row, Shift takes the range from the
// last clicked row; a plain click leaves the set alone (it plays the row).
export type ClickKind = "plain" | "toggle" | "range";

export function clickKind(event: { ctrlKey: boolean; metaKey: boolean; shiftKey: boolean }): ClickKind {
  if (event.shiftKey) return "range";
  if (event.ctrlKey || event.metaKey) return "toggle";
  return "plain";
}

export interface Choice {
  chosen: string[];
  // The row a later Shift click counts from.
  anchor: string | null;
}

export function chosenAfter(chosen: readonly string[], ids: readonly string[], clicked: string, anchor: string | null, kind: ClickKind): Choice {
  if (kind === "plain") return { chosen: [...chosen], anchor: clicked };
  if (kind === "toggle")
    return { chosen: chosen.includes(clicked) ? chosen.filter((id) => id !== clicked) : [...chosen, clicked], anchor: clicked };
  const from = anchor === null ? -1 : ids.indexOf(anchor);
  const to = ids.indexOf(clicked);
  if (from < 0 || to < 0) return { chosen: [clicked], anchor: clicked };
  return { chosen: ids.slice(Math.min(from, to), Math.max(from, to) + 1), anchor };
}
