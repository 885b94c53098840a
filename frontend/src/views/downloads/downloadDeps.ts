// What the download actions are wired to in the page: the program's natives, a backend client,
// the account's user data and the view's own start (whose download events the jobs see first).
import type { BackendClient } from "../../api/client";
import * as native from "../../native/wrapper";
import type { ReadySession } from "../../shell/readySessionTypes";
import type { Clock } from "../../stored/clock";
import type { StartDeps } from "../start/viewStart";
import type { ViewStore } from "../state/ViewStore";
import type { DownloadController, DownloadDeps } from "./downloadController";

export function downloadDeps(
  client: BackendClient,
  store: ViewStore,
  session: ReadySession | null,
  refreshAccount: () => Promise<void>,
  clock: Clock
): DownloadDeps {
  return {
    backend: client,
    natives: {
      download: native.download,
      cancelDownloads: native.cancelDownloads,
      startDrag: native.startDrag,
      startDragMany: native.startDragMany,
      dragFile: native.dragFile,
      renderSound: native.renderSound,
      reveal: native.reveal,
    },
    store,
    userData: session?.userData ?? null,
    userDataChanges: session?.userDataStatus.subscribe ?? null,
    refreshAccount,
    clock,
  };
}

export function withDownloadEvents(deps: StartDeps, downloads: DownloadController): StartDeps {
  return { ...deps, beforeDownloadState: (event) => downloads.onDownloadState(event) };
}
