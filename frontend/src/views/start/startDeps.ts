// What the signed-in view's start is wired to: the program's natives and events, and a backend client.
import type { BackendClient } from "../../api/client";
import * as events from "../../native/events";
import * as native from "../../native/wrapper";
import type { StartDeps } from "./viewStart";

export function startDeps(
  client: BackendClient,
  refreshAccount: StartDeps["refreshAccount"],
  focusEvents: StartDeps["focusEvents"]
): StartDeps {
  return {
    getVolume: native.getVolume,
    getDownloads: native.getDownloads,
    getSamplerState: native.getSamplerState,
    getHostInfo: native.getHostInfo,
    setWatermark: native.setWatermark,
    follows: () => client.follows(),
    notifications: (since) => client.notifications(since),
    nav: () => client.nav(),
    categories: () => client.categories(),
    packs: (query) => client.packs(query),
    refreshAccount,
    onPreviewState: events.onPreviewState,
    onDownloadState: events.onDownloadState,
    onPreviewError: events.onPreviewError,
    focusEvents,
  };
}
