// What every part of the signed-in view reaches: its state, the account's user data and the
// program's and backend's operations it uses.
import { createContext, useContext, useSyncExternalStore } from "react";
import type { ReadySession } from "../shell/readySessionTypes";
import { defaultUserData } from "../stored/userData";
import type { ForYouAnswer, HomeSection, PacksAnswer, PacksQuery, SamplesAnswer, SamplesQuery, UserData } from "../types";
import type { SoundActions } from "./actions/soundActions";
import type { ViewStore } from "./state/ViewStore";
import type { ViewState } from "./state/viewState";

export interface ViewServices {
  store: ViewStore;
  session: ReadySession | null;
  appVersion: string;
  signOut(): Promise<void>;
  // Settles once the view holds the refreshed account record (an unchanged one is not shown again).
  refreshAccount(): Promise<void>;
  packs(query: PacksQuery): Promise<PacksAnswer>;
  samples(query: SamplesQuery): Promise<SamplesAnswer>;
  forYou(): Promise<ForYouAnswer>;
  home(): Promise<HomeSection[]>;
  readCachedHome(): Promise<HomeSection[] | null>;
  putCachedHome(sections: HomeSection[]): unknown;
  coverUrl(packId: number): string;
  openUrl(url: string): void;
  actions: SoundActions;
}

export const ViewContext = createContext<ViewServices | null>(null);

export function useServices(): ViewServices {
  const services = useContext(ViewContext);
  if (services === null) throw new Error("outside the signed-in view");
  return services;
}

export function useViewState(): ViewState {
  const { store } = useServices();
  return useSyncExternalStore(store.subscribe, store.snapshot, store.snapshot);
}

const noData = defaultUserData();
const noSubscription = () => () => {};

export function useUserData(): UserData {
  const { session } = useServices();
  const read = () => session?.userData.current() ?? noData;
  return useSyncExternalStore(session?.userDataStatus.subscribe ?? noSubscription, read, read);
}

export function updateUserData(services: ViewServices, change: (data: UserData) => UserData): void {
  services.session?.userData.update(change);
}
