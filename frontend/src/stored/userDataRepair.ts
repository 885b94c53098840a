// Brings one account's record of the user-data file back to the shapes and ranges the page relies
// on. The file is the page's own, but older pages, other instances and hand edits all write it.
import { cut, flag, isObject, listOf, oneOf } from "../api/fields";
import { buildSound, soundId } from "../api/records";
import type { BulkJob, Collection, Kit, PlayPrefs, Prefs, SavedSearch, Sound, UserData } from "../types";
import { cutText, finite, first, isRecordId, last, uniqueById } from "./repairBasics";

export const userDataLimits = {
  recent: 100,
  searches: 40,
  library: 60_000,
  jobs: 20,
  jobIds: 100_000,
  jobTotal: 10_000_000,
  kits: 30,
  pads: 16,
  dismissed: 200,
} as const;

export const currentKitId = "current-kit";
export const currentKitName = "Current kit";

export function defaultPlayPrefs(): PlayPrefs {
  return { sync: false, bpm: 120, key: "", matchKey: false, pitch: 0, loop: false };
}

export function defaultPrefs(): Prefs {
  return { theme: "dark", scale: 1, autoplay: false, play: defaultPlayPrefs(), packView: "folders", autoDownload: true };
}

export function defaultUserData(): UserData {
  return {
    likes: [],
    collections: [],
    products: {},
    dismissed: [],
    prefs: defaultPrefs(),
    recent: [],
    searches: [],
    library: [],
    jobs: [],
    kits: [],
    seenAt: 0,
  };
}

export function repairSounds(value: unknown): Sound[] {
  return listOf(value, buildSound);
}

function entries(value: unknown): unknown[] {
  return Array.isArray(value) ? value : [];
}

function numberIn(value: unknown, low: number, high: number, fallback: number, round: boolean): number {
  if (!finite(value)) return fallback;
  const number = round ? Math.round(value) : value;
  return number >= low && number <= high ? number : fallback;
}

export function repairPlayPrefs(value: unknown): PlayPrefs {
  const defaults = defaultPlayPrefs();
  if (!isObject(value)) return defaults;
  return {
    sync: flag(value.sync),
    bpm: numberIn(value.bpm, 40, 300, defaults.bpm, true),
    key: typeof value.key === "string" && /^[A-G]#?m?$/.test(value.key) ? value.key : "",
    matchKey: flag(value.matchKey),
    pitch: numberIn(value.pitch, -12, 12, defaults.pitch, true),
    loop: flag(value.loop),
  };
}

export function repairPrefs(value: unknown): Prefs {
  const defaults = defaultPrefs();
  if (!isObject(value)) return defaults;
  return {
    theme: oneOf(value.theme, ["dark", "light"] as const, defaults.theme),
    scale: numberIn(value.scale, 0.8, 1.4, defaults.scale, false),
    autoplay: flag(value.autoplay),
    play: repairPlayPrefs(value.play),
    packView: oneOf(value.packView, ["folders", "categories"] as const, defaults.packView),
    autoDownload: value.autoDownload !== false,
  };
}

export function repairCollections(value: unknown): Collection[] {
  const collections: Collection[] = [];
  for (const raw of entries(value)) {
    if (!isObject(raw) || !isRecordId(raw.id)) continue;
    collections.push({ id: raw.id, name: cutText(raw.name, 80), samples: repairSounds(raw.samples) });
  }
  return collections;
}

// Product id (one to ten digits) to the version last downloaded.
export function repairProducts(value: unknown): Record<string, string> {
  if (!isObject(value)) return {};
  const kept = Object.entries(value).filter(
    (entry): entry is [string, string] => /^[0-9]{1,10}$/.test(entry[0]) && typeof entry[1] === "string"
  );
  return Object.fromEntries(kept.map(([id, version]) => [id, cut(version, 40)]));
}

export function repairDismissed(value: unknown): number[] {
  return last(entries(value).filter((id): id is number => Number.isSafeInteger(id)), userDataLimits.dismissed);
}

export function repairSearches(value: unknown): SavedSearch[] {
  const searches: SavedSearch[] = [];
  for (const raw of entries(value)) {
    if (!isObject(raw) || !isRecordId(raw.id)) continue;
    const filters = isObject(raw.filters) ? raw.filters : {};
    searches.push({
      id: raw.id,
      name: cutText(raw.name, 80),
      query: cutText(raw.query, 100),
      filters: Object.fromEntries(
        Object.entries(filters)
          .filter((entry): entry is [string, string] => typeof entry[1] === "string")
          .map(([key, filter]) => [key, cut(filter, 200)])
      ),
    });
  }
  return first(searches, userDataLimits.searches);
}

// The waveform is dropped: it is the bulk of a record and the library is long.
export function repairLibrary(value: unknown): Sound[] {
  return last(repairSounds(value), userDataLimits.library).map((sound) => ({ ...sound, peaks: "" }));
}

// A job that was running when the page closed waits for the user to resume it.
export function repairJobs(value: unknown): BulkJob[] {
  const jobs: BulkJob[] = [];
  for (const raw of entries(value)) {
    if (!isObject(raw) || !isRecordId(raw.id)) continue;
    if (raw.kind !== "sounds" && raw.kind !== "sync") continue;
    const total = finite(raw.total) ? Math.round(raw.total) : 0;
    jobs.push({
      id: raw.id,
      kind: raw.kind,
      label: cutText(raw.label, 120),
      ids: raw.kind === "sounds" ? first(listOf(raw.ids, soundId), userDataLimits.jobIds) : [],
      total: Math.min(userDataLimits.jobTotal, Math.max(0, total)),
      status: raw.status === "done" ? "done" : "paused",
      createdAt: finite(raw.createdAt) ? raw.createdAt : 0,
    });
  }
  return last(jobs, userDataLimits.jobs);
}

export function repairKits(value: unknown): Kit[] {
  const kits: Kit[] = [];
  for (const raw of entries(value)) {
    if (!isObject(raw) || !isRecordId(raw.id)) continue;
    const stored = entries(raw.pads);
    const pads: (Sound | null)[] = [];
    for (let i = 0; i < userDataLimits.pads; i++) pads.push(stored[i] == null ? null : buildSound(stored[i]));
    kits.push({ id: raw.id, name: cutText(raw.name, 80), pads });
  }
  return first(kits, userDataLimits.kits);
}

// One account's record; any record not written as version 2 starts over from the defaults.
export function repairUserData(value: unknown): UserData {
  if (!isObject(value) || value.version !== 2) return defaultUserData();
  return {
    likes: uniqueById(repairSounds(value.likes)),
    collections: repairCollections(value.collections),
    products: repairProducts(value.products),
    dismissed: repairDismissed(value.dismissed),
    prefs: repairPrefs(value.prefs),
    recent: first(repairSounds(value.recent), userDataLimits.recent),
    searches: repairSearches(value.searches),
    library: repairLibrary(value.library),
    jobs: repairJobs(value.jobs),
    kits: repairKits(value.kits),
    seenAt: finite(value.seenAt) && value.seenAt > 0 ? value.seenAt : 0,
  };
}
