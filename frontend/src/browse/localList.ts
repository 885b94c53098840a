// The sound lists the page filters and sorts itself, and the search the sounds view sends instead.
import type { Filters, LocalListKind, SamplesQuery, Sort, Sound } from "../types";
import { compatibleKeys, normalKey } from "./keys";
import { naturalCompare } from "./naturalOrder";

export const SAMPLES_PAGE = 100;

// A BPM bound counts only as a whole number from 1 to 999.
export function bpmBound(text: string): number | null {
  const trimmed = text.trim();
  if (!/^\d{1,6}$/.test(trimmed)) return null;
  const value = Number(trimmed);
  return value >= 1 && value <= 999 ? value : null;
}

// The key filter's keys: none when no key is chosen.
export function filterKeys(filters: Pick<Filters, "key" | "compatible">): string[] {
  const key = normalKey(filters.key);
  if (key === null) return [];
  return filters.compatible === "1" ? compatibleKeys(key) : [key];
}

const words = (text: string) => text.toLowerCase().split(/\s+/).filter((word) => word !== "");

function searchText(sound: Sound): string {
  return [sound.name, sound.packName, sound.category, sound.key ?? "", ...sound.labels].join(" ").toLowerCase();
}

export function inCategory(category: string, chosen: string): boolean {
  return chosen === "" || category === chosen || category.startsWith(`${chosen} / `);
}

export function soundMatcher(query: string, filters: Filters): (sound: Sound) => boolean {
  const wanted = words(query);
  const excluded = words(filters.exclude);
  const keys = filterKeys(filters);
  const min = bpmBound(filters.bpmMin);
  const max = bpmBound(filters.bpmMax);
  return (sound) => {
    const text = searchText(sound);
    if (!wanted.every((word) => text.includes(word))) return false;
    if (excluded.some((word) => text.includes(word))) return false;
    if (filters.type === "loop" && !sound.loop) return false;
    if (filters.type === "oneshot" && sound.loop) return false;
    if (keys.length > 0 && !keys.includes(normalKey(sound.key) ?? "")) return false;
    if (filters.tag !== "" && !sound.labels.includes(filters.tag)) return false;
    if (min !== null && (sound.bpm === null || sound.bpm < min)) return false;
    if (max !== null && (sound.bpm === null || sound.bpm > max)) return false;
    if (!inCategory(sound.category, filters.category)) return false;
    if (filters.packId !== "" && String(sound.packId) !== filters.packId.trim()) return false;
    return true;
  };
}

export function filterSounds(sounds: readonly Sound[], query: string, filters: Filters): Sound[] {
  return sounds.filter(soundMatcher(query, filters));
}

// Lists whose own order means something (the pack's, the suggestions', the listening order).
const OWN_ORDER: readonly LocalListKind[] = ["pack", "foryou", "recent"];

type Compare = (a: Sound, b: Sound) => number;

// Sounds without a value go last in either direction.
function missingLast<T>(value: (s: Sound) => T | null, compare: (a: T, b: T) => number, sign: number): Compare {
  return (a, b) => {
    const x = value(a);
    const y = value(b);
    if (x === null || y === null) return x === null ? (y === null ? 0 : 1) : -1;
    return sign * compare(x, y);
  };
}

const byText = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

export function sortSounds(sounds: readonly Sound[], sort: Sort, list: LocalListKind): Sound[] {
  const copy = [...sounds];
  if (sort.field === "popular" || (sort.field === "recent" && OWN_ORDER.includes(list))) return copy;
  const sign = sort.ascending ? 1 : -1;
  const compare: Record<Exclude<Sort["field"], "popular">, Compare> = {
    recent: (a, b) => sign * (Number(a.id) - Number(b.id)),
    name: (a, b) => sign * naturalCompare(a.name, b.name),
    duration: (a, b) => sign * (a.duration - b.duration),
    bpm: missingLast((s) => s.bpm, (x, y) => x - y, sign),
    key: missingLast((s) => s.key, byText, sign),
  };
  return copy.sort(compare[sort.field]);
}

export function localList(sounds: readonly Sound[], query: string, filters: Filters, sort: Sort, list: LocalListKind): Sound[] {
  return sortSounds(filterSounds(sounds, query, filters), sort, list);
}

// The sounds view's page at `offset`; empty keys are left out of the request.
export function samplesQuery(query: string, filters: Filters, sort: Sort, offset: number): SamplesQuery {
  const keys = filterKeys(filters);
  const min = bpmBound(filters.bpmMin);
  const max = bpmBound(filters.bpmMax);
  const compatible = filters.compatible === "1";
  return {
    q: query.trim(),
    exclude: filters.exclude.trim(),
    type: filters.type === "all" ? undefined : filters.type,
    key: compatible ? undefined : keys[0],
    keys: compatible && keys.length > 0 ? keys.join(",") : undefined,
    tag: filters.tag,
    bpmMin: min === null ? undefined : String(min),
    bpmMax: max === null ? undefined : String(max),
    category: filters.category,
    packId: filters.packId.trim(),
    sort: sort.field,
    dir: sort.ascending ? "asc" : "desc",
    offset,
    limit: SAMPLES_PAGE,
  };
}
