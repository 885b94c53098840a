// The shell's parts as the page runs them: the program's natives, the backend client and the
// stored texts.
import { client } from "../api/client";
import { getAccount, getUiState, setToken } from "../native/wrapper";
import { putCachedMe, readCachedMe } from "../stored/pageCache";
import { readWindowPlace } from "../stored/windowPlace";
import type { WindowPlace } from "../types";
import { openReadySession } from "./readySession";
import type { ShellDeps } from "./ShellController";

// A place that cannot be read is no reason to keep the account from the user: it starts afresh.
export async function storedWindowPlace(): Promise<WindowPlace | null> {
  try {
    return readWindowPlace((await getUiState()) || null);
  } catch (error) {
    console.error("Velmoranth: could not read the window's place", error);
    return null;
  }
}

export function shellDeps(): ShellDeps {
  return {
    client,
    getAccount,
    setToken,
    readWindowPlace: storedWindowPlace,
    readCachedMe,
    putCachedMe,
    openSession: openReadySession,
  };
}
