// The offline library: the sounds of the saved account's library that are still on this computer,
// and what a click, a seek or a drag does with them while the backend cannot be reached.
import { localList } from "../../browse/localList";
import { readUserDataFile } from "../../stored/userData";
import { repairFilters } from "../../stored/windowPlace";
import type { PlayAnswer, Sort, Sound } from "../../types";
import type { SoundActions } from "../actions/soundActions";
import { noDialogActions, noInstrumentActions, noLibraryActions } from "../actions/soundActions";
import type { ViewStore } from "../state/ViewStore";

export interface OfflineIo {
  loadUserData(): Promise<string>;
  getDownloads(): Promise<string[]>;
}

export interface OfflineLibrary {
  sounds: Sound[];
  // Why the library could not be read, or null.
  error: string | null;
}

export const offlineEmptyText = "No downloaded sounds yet.";
export const offlineNoMatchText = "Nothing matches.";

function message(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

// Read only: nobody is signed in to change the file, so it is never written from here.
export async function loadOfflineLibrary(io: OfflineIo): Promise<OfflineLibrary> {
  const [text, downloads] = await Promise.allSettled([io.loadUserData(), io.getDownloads()]);
  if (downloads.status === "rejected") console.error("Velmoranth: getDownloads failed", downloads.reason);
  if (text.status === "rejected") return { sounds: [], error: message(text.reason) };
  const present = new Set(downloads.status === "fulfilled" ? downloads.value : []);
  try {
    // "" reads the record of the account that wrote last: the one whose sign-in is saved.
    const { data } = readUserDataFile(text.value, "");
    return { sounds: data.library.filter((sound) => present.has(sound.id)), error: null };
  } catch (error) {
    return { sounds: [], error: message(error) };
  }
}

export function offlineList(sounds: readonly Sound[], query: string, sort: Sort): Sound[] {
  return localList(sounds, query, repairFilters(undefined), sort, "offline");
}

export function offlineEmpty(total: number): string {
  return total === 0 ? offlineEmptyText : offlineNoMatchText;
}

export interface OfflineNatives {
  play(id: string): Promise<PlayAnswer>;
  seek(id: string, fraction: number): Promise<PlayAnswer>;
  stop(): Promise<void>;
  startDrag(id: string): Promise<boolean>;
}

const nothing = () => {};

function logged(operation: string, call: Promise<unknown>): void {
  call.catch((error: unknown) => console.error(`Velmoranth: ${operation} failed`, error));
}

// Only what the program can do alone: play, seek and stop the files it has, and drag them. A
// sound without its file ("missing") is not fetched: there is no backend to ask for a link.
export function offlineActions(natives: OfflineNatives, store: ViewStore): SoundActions {
  let request = 0;
  const started = (sound: Sound, answer: Promise<PlayAnswer>, mine: number) => {
    store.dispatch({ type: "nowPlaying", sound });
    answer.then(
      (result) => {
        if (mine !== request || (result !== "missing" && result !== "error")) return;
        store.dispatch({ type: "nowPlaying", sound: null });
        logged("stop", natives.stop());
      },
      (error: unknown) => console.error("Velmoranth: play failed", error)
    );
  };
  const stop = () => {
    request++;
    store.dispatch({ type: "nowPlaying", sound: null });
    logged("stop", natives.stop());
  };
  const isActive = (sound: Sound) => {
    const preview = store.snapshot().preview;
    return preview.id === sound.id && (preview.playing || preview.loading);
  };
  return {
    togglePlay: (sound) => {
      if (isActive(sound)) stop();
      else started(sound, natives.play(sound.id), ++request);
    },
    playFromStart: (sound) => started(sound, natives.play(sound.id), ++request),
    seek: (sound, fraction) => started(sound, natives.seek(sound.id, fraction), ++request),
    stop,
    download: nothing,
    reveal: nothing,
    drag: (sound) => logged("startDrag", natives.startDrag(sound.id)),
    openPlans: nothing,
    ...noLibraryActions,
    ...noInstrumentActions,
    ...noDialogActions,
  };
}
