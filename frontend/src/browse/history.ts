// The views the user went through, with back and forward, and what opening a view resets.
import { historyKept, repairFilters } from "../stored/windowPlace";
import type { BrowseHistory, Collection, HistoryEntry, Navigation, Pack, Sort, View, WindowPlace } from "../types";

export const defaultSort = (): Sort => ({ field: "recent", ascending: false });

export function startingHistory(place: WindowPlace | null): BrowseHistory {
  if (place !== null && place.history.entries.length > 0) {
    const entries = place.history.entries.slice(-historyKept);
    return { entries, index: Math.min(Math.max(0, place.history.index), entries.length - 1) };
  }
  return { entries: [{ view: { kind: "packs" }, filters: repairFilters(undefined) }], index: 0 };
}

export function currentEntry(history: BrowseHistory): HistoryEntry {
  return history.entries[history.index]!;
}

// The forward entries are dropped, and only the last ones are kept.
export function pushEntry(history: BrowseHistory, entry: HistoryEntry): BrowseHistory {
  const entries = [...history.entries.slice(0, history.index + 1), entry].slice(-historyKept);
  return { entries, index: entries.length - 1 };
}

export function openEntry(state: Navigation, entry: HistoryEntry): Navigation {
  return { history: pushEntry(state.history, entry), query: "", selected: null, chosen: [], sort: defaultSort() };
}

export const canGoBack = (history: BrowseHistory) => history.index > 0;
export const canGoForward = (history: BrowseHistory) => history.index < history.entries.length - 1;

// Moving through the history keeps the selection, the chosen rows and the sort.
function move(state: Navigation, step: number): Navigation {
  const index = state.history.index + step;
  if (index < 0 || index >= state.history.entries.length) return state;
  return { ...state, history: { entries: state.history.entries, index }, query: "" };
}

export const goBack = (state: Navigation) => move(state, -1);
export const goForward = (state: Navigation) => move(state, 1);

// A pack known to hold only MIDI files opens as its MIDI page; a collection that is gone opens the
// sounds view.
export function viewToOpen(view: View, known: { pack?: Pack | null; collections: readonly Collection[] }): View {
  if (view.kind === "pack" && known.pack && known.pack.id === view.packId && known.pack.sampleCount === 0 && known.pack.midiCount > 0)
    return { kind: "midiPack", packId: view.packId };
  if (view.kind === "collection" && !known.collections.some((c) => c.id === view.id)) return { kind: "sounds" };
  return view;
}
