// The window's place (history, query, sort, selection, the sound playing), kept with the plug-in
// instance so that a reopened editor shows where the user was.
import { isObject, oneOf } from "../api/fields";
import { buildSound } from "../api/records";
import { setUiState } from "../native/wrapper";
import type { Filters, HistoryEntry, Sort, SortField, Sound, View, WindowPlace } from "../types";
import { SpacedJob, systemClock, type Clock } from "./clock";
import { cutText, positiveInteger } from "./repairBasics";

export const historyKept = 50;
export const placeSpacing = 400;
export const placeTooBigMessage = "Velmoranth: the window's place was too big to keep";

const sortFields: readonly SortField[] = ["recent", "name", "bpm", "duration", "key", "popular"];
const homeSections = ["featured", "new", "popular", "western", "indian"] as const;
const plainKinds = ["packs", "sounds", "likes", "foryou", "recent", "downloaded", "instrument", "midiPacks"] as const;

export function repairView(raw: unknown): View | null {
  if (!isObject(raw)) return null;
  const kind = raw.kind;
  if ((plainKinds as readonly unknown[]).includes(kind)) return { kind } as View;
  switch (kind) {
    case "midiPack":
      return positiveInteger(raw.packId) ? { kind, packId: raw.packId } : null;
    case "section":
      return homeSections.includes(raw.id as never) ? ({ kind, id: raw.id } as View) : null;
    case "pack":
      if (!positiveInteger(raw.packId)) return null;
      return typeof raw.folder === "string"
        ? { kind, packId: raw.packId, folder: cutText(raw.folder, 1000) }
        : { kind, packId: raw.packId };
    case "collection":
      return typeof raw.id === "string" ? { kind, id: cutText(raw.id, 100) } : null;
    case "store":
      return positiveInteger(raw.sectionId) ? { kind, sectionId: raw.sectionId } : null;
    case "product":
      return positiveInteger(raw.productId) && positiveInteger(raw.sectionId)
        ? { kind, productId: raw.productId, sectionId: raw.sectionId }
        : null;
    default:
      return null;
  }
}

export function repairFilters(raw: unknown): Filters {
  const fields = isObject(raw) ? raw : {};
  return {
    type: oneOf(fields.type, ["loop", "oneshot"] as const, "all"),
    key: cutText(fields.key, 20),
    bpmMin: cutText(fields.bpmMin, 6),
    bpmMax: cutText(fields.bpmMax, 6),
    category: cutText(fields.category, 500),
    packId: cutText(fields.packId, 12),
    exclude: cutText(fields.exclude, 200),
    compatible: fields.compatible === "1" ? "1" : "",
    tag: cutText(fields.tag, 60),
  };
}

export function repairSort(raw: unknown): Sort {
  if (!isObject(raw) || !sortFields.includes(raw.field as SortField)) return { field: "recent", ascending: false };
  return { field: raw.field as SortField, ascending: raw.ascending === true };
}

// A sound kept in the place must at least carry what its row shows.
export function repairPlacedSound(raw: unknown): Sound | null {
  if (!isObject(raw)) return null;
  const shaped =
    typeof raw.id === "string" &&
    typeof raw.name === "string" &&
    typeof raw.packName === "string" &&
    Array.isArray(raw.labels);
  return shaped ? buildSound(raw) : null;
}

// None for a text that is not a place of this page, or one without any usable history entry.
export function readWindowPlace(text: string | null): WindowPlace | null {
  if (text === null || text === "") return null;
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isObject(parsed) || parsed.v !== 1 || typeof parsed.account !== "string" || !isObject(parsed.history)) {
    return null;
  }
  const entries: HistoryEntry[] = [];
  for (const raw of Array.isArray(parsed.history.entries) ? parsed.history.entries : []) {
    const view = isObject(raw) ? repairView(raw.view) : null;
    if (view && isObject(raw)) entries.push({ view, filters: repairFilters(raw.filters) });
  }
  if (entries.length === 0) return null;
  const raw = parsed.history.index;
  const index = typeof raw === "number" && Number.isFinite(raw) ? Math.trunc(raw) : entries.length - 1;
  return {
    account: parsed.account,
    history: cutHistory(entries, Math.min(entries.length - 1, Math.max(0, index))),
    query: cutText(parsed.query, 200),
    sort: repairSort(parsed.sort),
    selected: repairPlacedSound(parsed.selected),
    nowPlaying: repairPlacedSound(parsed.nowPlaying),
  };
}

// The place is used only for the account it was written for.
export function placeForAccount(place: WindowPlace | null, email: string): WindowPlace | null {
  return place !== null && place.account === email ? place : null;
}

// The history's last 50 entries; the index follows its entry when older ones are cut.
function cutHistory(entries: HistoryEntry[], index: number): WindowPlace["history"] {
  const cutCount = Math.max(0, entries.length - historyKept);
  return {
    entries: cutCount === 0 ? entries : entries.slice(cutCount),
    index: Math.min(historyKept - 1, Math.max(0, index - cutCount)),
  };
}

export function writeWindowPlace(place: WindowPlace): string {
  return JSON.stringify({
    v: 1,
    account: place.account,
    history: cutHistory(place.history.entries, place.history.index),
    query: place.query,
    sort: place.sort,
    selected: place.selected,
    nowPlaying: place.nowPlaying,
  });
}

export class WindowPlaceWriter {
  private place: WindowPlace | null = null;
  private readonly writer: SpacedJob;

  constructor(
    private readonly store: (text: string) => Promise<boolean> = setUiState,
    clock: Clock = systemClock
  ) {
    this.writer = new SpacedJob(() => this.write(), clock);
  }

  current(): WindowPlace | null {
    return this.place;
  }

  // Called after every change of history, query, sort, selection or the sound playing.
  set(place: WindowPlace): void {
    this.place = place;
    this.writer.request(placeSpacing);
  }

  flush(): void {
    this.writer.flush();
  }

  cancel(): void {
    this.writer.cancel();
  }

  private write(): void {
    if (!this.place) return;
    this.store(writeWindowPlace(this.place)).then(
      (kept) => {
        if (!kept) console.warn(placeTooBigMessage);
      },
      (error: unknown) => console.error("Velmoranth: setUiState failed", error)
    );
  }
}
