// What the instrument is wired to in the page: the program's natives and the account's user data.
import * as native from "../../native/wrapper";
import type { ReadySession } from "../../shell/readySessionTypes";
import type { Clock } from "../../stored/clock";
import type { Sound } from "../../types";
import type { ViewStore } from "../state/ViewStore";
import type { InstrumentDeps } from "./InstrumentController";

export function instrumentDeps(store: ViewStore, session: ReadySession | null, download: (sound: Sound) => void, clock: Clock): InstrumentDeps {
  return {
    natives: {
      setKeyboardSound: native.setKeyboardSound,
      setPad: native.setPad,
      setSamplerMode: native.setSamplerMode,
      playNote: native.playNote,
      startDragMany: native.startDragMany,
    },
    store,
    userData: session?.userData ?? null,
    userDataChanges: session?.userDataStatus.subscribe ?? null,
    download,
    clock,
  };
}
