// The view's start as the signed-in view wires it to a download controller, with its backend
// loads answered empty except the pack list (where the view learns which packs are free).
import type { BackendClient } from "../../src/api/client";
import type { Clock } from "../../src/stored/clock";
import type { Pack } from "../../src/types";
import type { DownloadController } from "../../src/views/downloads/downloadController";
import { withDownloadEvents } from "../../src/views/downloads/downloadDeps";
import { startDeps } from "../../src/views/start/startDeps";
import { ViewStart } from "../../src/views/start/viewStart";
import type { ViewStore } from "../../src/views/state/ViewStore";

export function quietViewStart(client: BackendClient, refresh: () => Promise<void>, packs: Pack[], downloads: DownloadController, store: ViewStore, clock: Clock): ViewStart {
  const quiet = {
    ...startDeps(client, refresh, null),
    follows: async () => [],
    notifications: async () => [],
    nav: async () => [],
    categories: async () => [],
    packs: async () => ({ packs, hasMore: false }),
  };
  return new ViewStart(withDownloadEvents(quiet, downloads), store, clock);
}
