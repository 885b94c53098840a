// The downloaded sounds while the backend cannot be reached. It stands outside the signed-in view,
// so it gives the sound list a view of its own: its own state and only the program's actions.
import { useEffect, useMemo, useState, useSyncExternalStore } from "react";
import { client } from "../../api/client";
import { onPreviewState } from "../../native/events";
import * as native from "../../native/wrapper";
import { systemClock } from "../../stored/clock";
import type { AccountRecord } from "../../types";
import SoundList from "../list/SoundList";
import { ViewStore } from "../state/ViewStore";
import { ViewContext, type ViewServices } from "../ViewContext";
import { loadOfflineLibrary, offlineActions, offlineEmpty, offlineList, type OfflineIo, type OfflineLibrary as Library, type OfflineNatives } from "./offlineLibrary";
import { servicesWithoutBackend } from "../servicesWithoutBackend";
import "./offline.css";

export const offlineSearchPlaceholder = "Search downloaded sounds";

const nobody: AccountRecord = {
  announcements: [],
  app: { latest: "", updateUrl: "" },
  email: "",
  name: "",
  watermark: false,
  plan: { active: false, name: null, expiresAt: null },
};

const nativeIo: OfflineIo = { loadUserData: native.loadUserData, getDownloads: native.getDownloads };
const nativeActs: OfflineNatives = { play: (id) => native.play(id), seek: (id, f) => native.seek(id, f), stop: native.stop, startDrag: native.startDrag };

export function offlineServices(store: ViewStore, natives: OfflineNatives): ViewServices {
  return servicesWithoutBackend(store, { coverUrl: (id) => client.coverUrl(id), actions: offlineActions(natives, store) }, "You're offline");
}

interface Props {
  io?: OfflineIo;
  natives?: OfflineNatives;
  // Listens to the program's preview state; left out in markup tests.
  previewEvents?: typeof onPreviewState | null;
}

export default function OfflineLibrary({ io = nativeIo, natives = nativeActs, previewEvents = onPreviewState }: Props) {
  // The window's place is the signed-in view's: nothing of this view is written there.
  const store = useMemo(() => new ViewStore(nobody, null, () => {}, systemClock), []);
  const services = useMemo(() => offlineServices(store, natives), [store, natives]);
  const state = useSyncExternalStore(store.subscribe, store.snapshot, store.snapshot);
  const [library, setLibrary] = useState<Library | null>(null);
  const [query, setQuery] = useState("");

  useEffect(() => {
    let alive = true;
    void loadOfflineLibrary(io).then((loaded) => {
      if (!alive) return;
      // Every row here is on this computer: the rows show it as the signed-in lists do.
      store.dispatch({ type: "downloads", ids: loaded.sounds.map((sound) => sound.id) });
      setLibrary(loaded);
    });
    return () => {
      alive = false;
    };
  }, [io, store]);
  useEffect(() => (previewEvents === null ? undefined : previewEvents((preview) => store.dispatch({ type: "previewState", state: preview }))), [previewEvents, store]);
  useEffect(() => () => store.dispose(), [store]);

  const all = library?.sounds ?? [];
  const sounds = useMemo(() => offlineList(all, query, state.sort), [all, query, state.sort]);
  return (
    <ViewContext.Provider value={services}>
      <div className="offline-search">
        <input
          type="search"
          data-role="offline-search"
          placeholder={offlineSearchPlaceholder}
          aria-label={offlineSearchPlaceholder}
          maxLength={100}
          value={query}
          onChange={(event) => setQuery(event.target.value)}
        />
      </div>
      <div className="offline-list">
        <SoundList kind="offline" sounds={sounds} loading={library === null} hasMore={false} emptyText={offlineEmpty(all.length)} error={library?.error ?? null} />
      </div>
    </ViewContext.Provider>
  );
}
