// The program's side of the page's local data for tests of the stored texts: the three natives that
// write ("saveUserData", "setUiState", "cachePut") answered through JUCE's page-side library, and the
// "/__vm/" reads served over real HTTP, both from one in-memory copy kept by the program's rules.
import { servePageOrigin, type PageOrigin } from "./pageOrigin";
import { startStandInProgram, type StandInProgram } from "./standInProgram";

const cacheKey = /^[a-z0-9:_-]{1,64}$/;
const uiStateLimit = 1024 * 1024;

export interface LocalDataProgram {
  userData: string | null;
  uiState: string;
  cache: Map<string, string>;
  // Texts the natives were handed, in order, whatever they answered.
  saved: { name: string; params: unknown[] }[];
  // Forces the next answers of a native to false (a full disk, a value over the limit).
  refuse: Set<string>;
  // Serves every read with this status when set (a web view that fails the request).
  readStatus: number | null;
  program: StandInProgram;
  origin: PageOrigin;
  close(): Promise<void>;
}

function parsesToObject(text: string): boolean {
  try {
    const value: unknown = JSON.parse(text);
    return typeof value === "object" && value !== null;
  } catch {
    return false;
  }
}

export async function startLocalDataProgram(): Promise<LocalDataProgram> {
  const local = {
    userData: null as string | null,
    uiState: "",
    cache: new Map<string, string>(),
    saved: [] as { name: string; params: unknown[] }[],
    refuse: new Set<string>(),
    readStatus: null as number | null,
  };
  const answer = (name: string, params: unknown[]): unknown => {
    local.saved.push({ name, params });
    if (local.refuse.has(name)) return false;
    const [first, second] = params;
    if (name === "saveUserData") {
      if (typeof first !== "string" || !parsesToObject(first)) return false;
      local.userData = first;
      return true;
    }
    if (name === "setUiState") {
      if (typeof first !== "string" || Buffer.byteLength(first) > uiStateLimit) return false;
      local.uiState = first;
      return true;
    }
    if (name === "cachePut") {
      if (typeof first !== "string" || !cacheKey.test(first) || typeof second !== "string") return false;
      local.cache.set(first, second);
      return true;
    }
    return undefined;
  };
  const program = startStandInProgram(["getAccount", "saveUserData", "setUiState", "cachePut"], answer);
  const origin = await servePageOrigin((request, response) => {
    const name = (request.url ?? "").split("?")[0]!.replace(/^\/+/, "").replace(/^__vm\//, "");
    let text: string | null = null;
    if (name === "user-data") text = local.userData;
    else if (name === "ui-state") text = local.uiState;
    else if (name.startsWith("cache/")) {
      const key = decodeURIComponent(name.slice("cache/".length).replace(/\+/g, " "));
      text = cacheKey.test(key) ? (local.cache.get(key) ?? null) : null;
    }
    const status = local.readStatus ?? (text ? 200 : 404);
    response.writeHead(status, { "Content-Type": "application/json" });
    response.end(status === 200 ? text : "");
  });
  return Object.assign(local, { program, origin, close: () => origin.close() });
}

// Lets the program's answers and the page's reactions to them arrive.
export function settle(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}
