// Server answers kept in the plug-in instance's memory, so that a reopened editor shows the account,
// the home page and the last packs at once while the fresh answers load.
import { isObject, listOf } from "../api/fields";
import { buildHomeSections } from "../api/home";
import { buildAccountRecord, buildPack, buildSound, isValidCachedAccount } from "../api/records";
import { apiBase } from "../config";
import { cacheGet, cachePut } from "../native/wrapper";
import type { AccountRecord, HomeSection, PackPage } from "../types";

export interface CacheIo {
  get(key: string): Promise<string | null>;
  put(key: string, value: string): Promise<boolean>;
}

const nativeCache: CacheIo = { get: cacheGet, put: cachePut };

export function packKey(id: number): string {
  return `pack:${id}`;
}

// Reads one entry; a failing read, a text that does not parse and a value the check refuses are all
// misses. A stored "null" (after sign-out) is a miss that needs no line in the log.
async function readEntry<T>(io: CacheIo, key: string, accept: (value: unknown) => T | null): Promise<T | null> {
  let accepted: T | null = null;
  try {
    const text = await io.get(key);
    if (text === null || text === "") return null;
    const value: unknown = JSON.parse(text);
    if (value === null) return null;
    accepted = accept(value);
  } catch {
    accepted = null;
  }
  if (accepted === null) console.log(`Velmoranth: could not read ${key} from memory`);
  return accepted;
}

async function putEntry(io: CacheIo, key: string, value: string, tooBig: string): Promise<void> {
  try {
    if (!(await io.put(key, value))) console.warn(tooBig);
  } catch (error) {
    console.error("Velmoranth: cachePut failed", error);
  }
}

export function readCachedMe(io: CacheIo = nativeCache): Promise<AccountRecord | null> {
  return readEntry(io, "me", (value) => (isValidCachedAccount(value) ? buildAccountRecord(value) : null));
}

// Null is written after sign-out, so that a reopened editor does not show the old account.
export function putCachedMe(me: AccountRecord | null, io: CacheIo = nativeCache): Promise<void> {
  return putEntry(io, "me", me === null ? "null" : JSON.stringify(me), "Velmoranth: me is too big to keep in memory");
}

function acceptHome(value: unknown, base: string): HomeSection[] | null {
  if (!Array.isArray(value)) return null;
  const shaped = value.every((entry) => isObject(entry) && typeof entry.id === "string" && Array.isArray(entry.packs));
  return shaped ? buildHomeSections(value, base) : null;
}

export function readCachedHome(io: CacheIo = nativeCache, base: string = apiBase): Promise<HomeSection[] | null> {
  return readEntry(io, "home", (value) => acceptHome(value, base));
}

export function putCachedHome(sections: HomeSection[], io: CacheIo = nativeCache): Promise<void> {
  return putEntry(io, "home", JSON.stringify(sections), "Velmoranth: home is too big to keep in memory");
}

function acceptPack(value: unknown, id: number): PackPage | null {
  if (!isObject(value)) return null;
  const pack = buildPack(value.pack);
  return pack !== null && pack.id === id ? { pack, samples: listOf(value.samples, buildSound) } : null;
}

export function readCachedPack(id: number, io: CacheIo = nativeCache): Promise<PackPage | null> {
  return readEntry(io, packKey(id), (value) => acceptPack(value, id));
}

export function putCachedPack(id: number, page: PackPage, io: CacheIo = nativeCache): Promise<void> {
  return putEntry(io, packKey(id), JSON.stringify(page), "Velmoranth: this pack is too big to keep in memory");
}
