// What the preview controller is wired to in the page: the program's natives, the client's preview
// links and the account's user data.
import type { BackendClient } from "../../api/client";
import * as native from "../../native/wrapper";
import type { ReadySession } from "../../shell/readySessionTypes";
import type { Sound } from "../../types";
import type { PreviewDeps } from "./PreviewController";

export function previewDeps(
  client: Pick<BackendClient, "previewUrl">,
  session: Pick<ReadySession, "userData" | "userDataStatus"> | null,
  download: (sound: Sound, auto: boolean) => void
): PreviewDeps {
  return {
    play: native.play,
    seek: native.seek,
    stop: native.stop,
    setPlayOptions: native.setPlayOptions,
    previewUrl: (id) => client.previewUrl(id),
    userData:
      session === null
        ? null
        : {
            current: () => session.userData.current(),
            update: (change) => session.userData.update(change),
            subscribe: (listener) => session.userDataStatus.subscribe(listener),
          },
    download,
  };
}
