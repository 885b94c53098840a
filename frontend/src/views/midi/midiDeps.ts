// What the MIDI page is wired to in the page: the program's natives, the backend client and the
// account's user data.
import type { BackendClient } from "../../api/client";
import * as native from "../../native/wrapper";
import type { ReadySession } from "../../shell/readySessionTypes";
import type { Clock } from "../../stored/clock";
import type { ViewStore } from "../state/ViewStore";
import type { MidiDeps } from "./MidiController";

export function midiDeps(
  client: Pick<BackendClient, "midiFiles" | "midiNotes" | "midiDownload">,
  store: ViewStore,
  session: Pick<ReadySession, "userData" | "userDataStatus"> | null,
  clock: Clock
): MidiDeps {
  return {
    backend: {
      midiFiles: (packId) => client.midiFiles(packId),
      midiNotes: (id) => client.midiNotes(id),
      midiDownload: (id, auto) => client.midiDownload(id, auto),
    },
    natives: {
      playMidi: native.playMidi,
      stopMidi: native.stopMidi,
      getMidiState: native.getMidiState,
      startDrag: native.startDrag,
      download: native.download,
    },
    store,
    userData:
      session === null
        ? null
        : { current: () => session.userData.current(), subscribe: (listener) => session.userDataStatus.subscribe(listener) },
    clock,
  };
}
