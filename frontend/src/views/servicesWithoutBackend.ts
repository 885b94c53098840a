// The view's services where nothing asks the backend: the offline screen, and a list shown on its own
// (the bench page, markup tests).
import { noSoundActions } from "./actions/soundActions";
import type { ViewStore } from "./state/ViewStore";
import type { ViewServices } from "./ViewContext";

export function servicesWithoutBackend(store: ViewStore, fill: Partial<ViewServices> = {}, refusal = "No backend here"): ViewServices {
  const refused = () => Promise.reject(new Error(refusal));
  return {
    store,
    session: null,
    appVersion: "",
    signOut: async () => {},
    refreshAccount: refused,
    packs: refused,
    samples: refused,
    forYou: refused,
    home: refused,
    readCachedHome: async () => null,
    putCachedHome: () => undefined,
    coverUrl: () => "",
    openUrl: () => {},
    actions: noSoundActions,
    ...fill,
  };
}
