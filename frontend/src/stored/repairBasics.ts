// Small checks the repairers of the stored texts add to the record builders' own.
import { cut } from "../api/fields";

export function cutText(value: unknown, max: number): string {
  return typeof value === "string" ? cut(value, max) : "";
}

export function finite(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value);
}

export function positiveInteger(value: unknown): value is number {
  return Number.isSafeInteger(value) && (value as number) > 0;
}

// An id the page made for one of its own records.
export function isRecordId(value: unknown): value is string {
  return typeof value === "string" && value !== "";
}

export function first<T>(items: T[], max: number): T[] {
  return items.length <= max ? items : items.slice(0, max);
}

export function last<T>(items: T[], max: number): T[] {
  return items.length <= max ? items : items.slice(items.length - max);
}

// Keeps the first of each id.
export function uniqueById<T extends { id: string }>(items: T[]): T[] {
  const seen = new Set<string>();
  return items.filter((item) => (seen.has(item.id) ? false : (seen.add(item.id), true)));
}
