// Reading one field of a server object. A value of the wrong type becomes the empty value of its
// kind, so that the records the page builds always have their declared shapes.

export type Raw = Record<string, unknown>;

export function isObject(value: unknown): value is Raw {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export function text(value: unknown): string {
  return typeof value === "string" ? value : "";
}

// Non-finite numbers cannot come out of JSON, but stored records are repaired with these too.
export function num(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

export function numOrNone(value: unknown): number | null {
  return typeof value === "number" && Number.isFinite(value) ? value : null;
}

export function flag(value: unknown): boolean {
  return value === true;
}

export function texts(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((entry): entry is string => typeof entry === "string") : [];
}

// Cuts by code points, so that a cut never leaves half of a surrogate pair behind.
export function cut(value: string, length: number): string {
  if (value.length <= length) return value;
  return Array.from(value).slice(0, length).join("");
}

export function httpsOnly(value: unknown): string {
  return typeof value === "string" && value.startsWith("https://") ? value : "";
}

export function oneOf<T extends string>(value: unknown, allowed: readonly T[], otherwise: T): T {
  return typeof value === "string" && (allowed as readonly string[]).includes(value) ? (value as T) : otherwise;
}

// Builds every entry of a list and leaves out the ones the builder drops.
export function listOf<T>(value: unknown, build: (raw: unknown) => T | null): T[] {
  if (!Array.isArray(value)) return [];
  const built: T[] = [];
  for (const entry of value) {
    const record = build(entry);
    if (record !== null) built.push(record);
  }
  return built;
}
