// The user-data file: one record per account under its e-mail ("owner key"), the current account's
// record repaired for the page, the others kept exactly as they were read, for writing back.
import type { UserData } from "../types";
import { isObject } from "../api/fields";
import { last } from "./repairBasics";
import { defaultUserData, repairUserData, userDataLimits } from "./userDataRepair";

export * from "./userDataRepair";

export const otherAccountsKept = 10;

export interface UserDataFile {
  data: UserData;
  others: [string, unknown][];
  owner: string;
}

export function damagedFileMessage(parserMessage: string): string {
  return `Your likes and collections file is damaged: ${parserMessage}`;
}

// Reads the file for the signed-in account (`owner`, "" when none is signed in, which then means
// the account that wrote last). Throws the damaged-file message when the text does not parse.
export function readUserDataFile(text: string | null, owner: string): UserDataFile {
  const fresh = (): UserDataFile => ({ data: defaultUserData(), others: [], owner });
  if (text === null || text === "") return fresh();
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch (error) {
    throw new Error(damagedFileMessage(error instanceof Error ? error.message : String(error)));
  }
  if (!isObject(parsed)) return fresh();
  // A file of the earlier form is one record; the first save moves it under the account.
  if (parsed.version !== 3 || !isObject(parsed.accounts)) return { data: repairUserData(parsed), others: [], owner };

  const key = owner !== "" ? owner : typeof parsed.last === "string" ? parsed.last : "";
  const others = Object.entries(parsed.accounts);
  let index = others.findIndex(([name]) => name === key);
  // Data kept before any account signed in goes to the first account that does.
  if (index < 0 && key !== "") index = others.findIndex(([name]) => name === "");
  const record = index < 0 ? undefined : others.splice(index, 1)[0]?.[1];
  return { data: index < 0 ? defaultUserData() : repairUserData(record), others, owner: key };
}

function mergeById<T extends { id: string }>(stored: T[], page: T[]): T[] {
  const ids = new Set(stored.map((item) => item.id));
  return [...stored, ...page.filter((item) => !ids.has(item.id))];
}

// What the user changed while the file was still being read joins what the file held.
export function mergeUserData(stored: UserData, page: UserData, pageTouchedPrefs: boolean): UserData {
  const dismissed = [...stored.dismissed, ...page.dismissed.filter((id) => !stored.dismissed.includes(id))];
  return {
    likes: mergeById(stored.likes, page.likes),
    collections: mergeById(stored.collections, page.collections),
    products: { ...stored.products, ...page.products },
    dismissed: last(dismissed, userDataLimits.dismissed),
    prefs: pageTouchedPrefs ? page.prefs : stored.prefs,
    recent: mergeById(page.recent, stored.recent).slice(0, userDataLimits.recent),
    searches: mergeById(stored.searches, page.searches),
    library: last(mergeById(stored.library, page.library), userDataLimits.library),
    jobs: last(mergeById(stored.jobs, page.jobs), userDataLimits.jobs),
    kits: mergeById(stored.kits, page.kits),
    seenAt: Math.max(stored.seenAt, page.seenAt),
  };
}

// The whole file: the other accounts' last ten records in their order, then the writer's own, so
// that the account that has not signed in for longest is the first to go.
export function writeUserDataFile(owner: string, others: [string, unknown][], data: UserData): string {
  const kept = last(others.filter(([name]) => name !== owner), otherAccountsKept);
  const accounts = Object.fromEntries([...kept, [owner, { version: 2, ...data }]]);
  return JSON.stringify({ version: 3, last: owner, accounts });
}
