// The filter bar's choices and how each control changes the filters.
import { bpmBound } from "../../browse/localList";
import { KEY_NAMES, normalKey } from "../../browse/keys";
import type { Filters, Pack, SoundType } from "../../types";

export const excludeLimit = 60;

export interface Choice {
  value: string;
  label: string;
}

export const typeChoices: Choice[] = [
  { value: "all", label: "All types" },
  { value: "loop", label: "Loops" },
  { value: "oneshot", label: "One-shots" },
];

export const keyChoices: Choice[] = [{ value: "", label: "Any key" }, ...KEY_NAMES.map((k) => ({ value: k, label: k }))];

// The key as the select shows it: a flat or an odd spelling kept from before reads as its sharp name.
export const shownKey = (filters: Filters) => normalKey(filters.key) ?? "";

// A value set elsewhere (a saved search, an older place) stays choosable even when the list lacks it.
function withCurrent(choices: Choice[], current: string, label: string): Choice[] {
  return current === "" || choices.some((c) => c.value === current) ? choices : [...choices, { value: current, label }];
}

export function categoryChoices(categories: readonly string[], current: string): Choice[] {
  return withCurrent([{ value: "", label: "All categories" }, ...categories.map((c) => ({ value: c, label: c }))], current, current);
}

export function packChoices(packs: readonly Pack[], current: string): Choice[] {
  const choices = [{ value: "", label: "All packs" }, ...packs.map((p) => ({ value: String(p.id), label: p.name }))];
  return withCurrent(choices, current.trim(), `Pack ${current.trim()}`);
}

// A BPM text that is typed but counts for nothing: shown as it is, marked, and left out of the search.
export const bpmIgnored = (text: string) => text.trim() !== "" && bpmBound(text) === null;

export type FilterChange =
  | { field: "type"; value: string }
  | { field: "key"; value: string }
  | { field: "compatible"; on: boolean }
  | { field: "bpmMin" | "bpmMax" | "category" | "packId" | "exclude"; value: string }
  | { field: "tag"; value: "" };

const soundType = (value: string): SoundType => (value === "loop" || value === "oneshot" ? value : "all");

export function changedFilters(filters: Filters, change: FilterChange): Filters {
  switch (change.field) {
    case "type":
      return { ...filters, type: soundType(change.value) };
    case "key": {
      // Compatible keys mean nothing without a key.
      const key = normalKey(change.value) ?? "";
      return { ...filters, key, compatible: key === "" ? "" : filters.compatible };
    }
    case "compatible":
      return { ...filters, compatible: change.on && normalKey(filters.key) !== null ? "1" : "" };
    case "exclude":
      return { ...filters, exclude: change.value.slice(0, excludeLimit) };
    case "bpmMin":
    case "bpmMax":
      return { ...filters, [change.field]: change.value.slice(0, 6) };
    case "category":
    case "packId":
    case "tag":
      return { ...filters, [change.field]: change.value };
  }
}
