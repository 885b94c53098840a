// The MIDI page's list: its folder tabs and what the folder and the query leave of the items.
import { naturalCompare } from "../../browse/naturalOrder";
import type { MidiItem } from "../../types";

// Tabs only when the items come from more than one folder; "" is the whole pack.
export function midiFolders(items: readonly MidiItem[]): string[] {
  const folders = [...new Set(items.map((item) => item.folder))].sort(naturalCompare);
  return folders.length > 1 ? folders : [];
}

// Every word of the query occurs in the item's name, folder or key.
export function filterMidi(items: readonly MidiItem[], folder: string, query: string): MidiItem[] {
  const words = query.toLowerCase().split(/\s+/).filter(Boolean);
  return items.filter((item) => {
    if (folder !== "" && item.folder !== folder) return false;
    const text = `${item.name} ${item.folder} ${item.key ?? ""}`.toLowerCase();
    return words.every((word) => text.includes(word));
  });
}
