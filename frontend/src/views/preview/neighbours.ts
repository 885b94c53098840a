// The rows before and after a sound in the list on screen.
import type { Sound } from "../../types";

export function neighbour(list: readonly Sound[], id: string, step: 1 | -1): Sound | null {
  const at = list.findIndex((s) => s.id === id);
  if (at < 0) return null;
  return list[at + step] ?? null;
}
