// Opens what a signed-in account's view writes to: its part of the user-data file and the window's
// place. Closing writes what is pending.
import { UserDataStore, type PageEvents, type UserDataIo } from "../stored/userDataStore";
import { WindowPlaceWriter } from "../stored/windowPlace";
import { systemClock, type Clock } from "../stored/clock";
import type { AccountRecord, WindowPlace } from "../types";
import type { ReadySession } from "./readySessionTypes";

export interface SessionIo {
  userData?: UserDataIo;
  setUiState?: (text: string) => Promise<boolean>;
  clock?: Clock;
  events?: PageEvents | null;
}

export function openReadySession(me: AccountRecord, place: WindowPlace | null, io: SessionIo = {}): ReadySession {
  const clock = io.clock ?? systemClock;
  // Left out, each part talks to the program's natives and listens to the page's window.
  const store = new UserDataStore(io.userData, clock, io.events);
  const writer = new WindowPlaceWriter(io.setUiState, clock);
  void store.open(me.email);
  let opened = true;
  return {
    owner: me.email,
    userData: {
      current: () => (opened ? store.current() : null),
      update: (change, options) => {
        if (opened) store.update(change, options);
      },
      flush: () => store.flush(),
    },
    userDataStatus: {
      subscribe: store.subscribe,
      error: () => (opened ? store.error() : null),
      dismissError: () => store.dismissError(),
    },
    windowPlace: {
      // The restored place stands until the view changes it; it is not written back unchanged.
      current: () => (opened ? (writer.current() ?? place) : null),
      set: (next) => {
        if (opened) writer.set(next);
      },
    },
    flush: () => {
      store.flush();
      writer.flush();
    },
    close: () => {
      if (!opened) return;
      opened = false;
      writer.flush();
      store.close();
    },
  };
}
