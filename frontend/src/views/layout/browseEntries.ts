// The sidebar's "Browse" entries: the server's navigation items, or the defaults without them, and
// the view each one opens.
import { repairFilters } from "../../stored/windowPlace";
import type { HistoryEntry, NavItem, View } from "../../types";

export interface BrowseEntry {
  key: string;
  label: string;
  entry: HistoryEntry;
}

export const defaultNav: NavItem[] = [
  { key: "packs", label: "Packs", icon: "grid", sectionId: 0 },
  { key: "western", label: "Western packs", icon: "globe", sectionId: 0 },
  { key: "indian", label: "Indian packs", icon: "sun", sectionId: 0 },
  { key: "midi", label: "MIDI packs", icon: "piano", sectionId: 0 },
  { key: "sounds", label: "All Sounds", icon: "wave", sectionId: 0 },
  { key: "loops", label: "Loops", icon: "loop", sectionId: 0 },
  { key: "oneshots", label: "One-shots", icon: "dot", sectionId: 0 },
];

const entry = (view: View, type: "all" | "loop" | "oneshot" = "all"): HistoryEntry => ({
  view,
  filters: { ...repairFilters(undefined), type },
});

// An item with a section id opens that product section; an unknown key without one is left out.
export function entryForNav(item: NavItem): HistoryEntry | null {
  if (item.sectionId > 0) return entry({ kind: "store", sectionId: item.sectionId });
  switch (item.key) {
    case "packs":
      return entry({ kind: "packs" });
    case "western":
    case "indian":
      return entry({ kind: "section", id: item.key });
    case "midi":
      return entry({ kind: "midiPacks" });
    case "sounds":
      return entry({ kind: "sounds" });
    case "loops":
      return entry({ kind: "sounds" }, "loop");
    case "oneshots":
      return entry({ kind: "sounds" }, "oneshot");
    default:
      return null;
  }
}

export function browseEntries(nav: NavItem[] | null): BrowseEntry[] {
  const items = nav === null || nav.length === 0 ? defaultNav : nav;
  const entries: BrowseEntry[] = [];
  for (const item of items) {
    const opened = entryForNav(item);
    if (opened !== null) entries.push({ key: item.key, label: item.label, entry: opened });
  }
  return entries;
}

// Whether an entry is the one on screen: same view and, for the sounds view, the same type.
export function isCurrentEntry(entry: HistoryEntry, current: HistoryEntry): boolean {
  if (JSON.stringify(entry.view) !== JSON.stringify(current.view)) return false;
  return entry.view.kind !== "sounds" || entry.filters.type === current.filters.type;
}

export function searchPlaceholder(view: View): string {
  switch (view.kind) {
    case "packs":
    case "section":
      return "Search packs";
    case "midiPacks":
    case "midiPack":
      return "Search MIDI";
    case "store":
    case "product":
      return "Search products";
    default:
      return "Search sounds";
  }
}

export function hasDetailPanel(view: View): boolean {
  return !["packs", "section", "store", "product", "instrument"].includes(view.kind);
}
