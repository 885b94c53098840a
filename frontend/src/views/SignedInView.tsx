import { useEffect, useMemo } from "react";
import { client } from "../api/client";
import { currentEntry } from "../browse/history";
import { fireAndForget } from "../native/fireAndForget";
import * as native from "../native/wrapper";
import type { ReadySession } from "../shell/readySessionTypes";
import { systemClock } from "../stored/clock";
import { putCachedHome, readCachedHome } from "../stored/pageCache";
import type { AccountRecord } from "../types";
import { noDownloadActions, noLibraryActions, noPreviewActions } from "./actions/soundActions";
import Content from "./Content";
import DetailPanel from "./detail/DetailPanel";
import { hasDetailPanel } from "./layout/browseEntries";
import Banners from "./layout/Banners";
import Sidebar from "./layout/Sidebar";
import Toast from "./layout/Toast";
import TopBar from "./layout/TopBar";
import Placeholder from "./Placeholder";
import { startDeps } from "./start/startDeps";
import { ViewStart } from "./start/viewStart";
import { ViewStore } from "./state/ViewStore";
import { ViewContext, useViewState, type ViewServices } from "./ViewContext";
import "./views.css";

interface Props {
  me: AccountRecord;
  session: ReadySession | null;
  appVersion: string;
  signOut(): Promise<void>;
  refreshAccount(): Promise<void>;
}

const panelNames = { downloads: "downloads-panel", whatsNew: "whats-new", settings: "settings" } as const;

function Frame() {
  const state = useViewState();
  const view = currentEntry(state.history).view;
  const detail = hasDetailPanel(view);
  return (
    <div className={detail ? "frame with-detail" : "frame"}>
      <Sidebar />
      <div className="main-column">
        <TopBar />
        <Banners />
        <div className="work-area">
          <div className="content-scroll" role="region" aria-label="Content">
            <Content />
          </div>
          {detail && (
            <aside className="detail-panel" aria-label="Sound details">
              <DetailPanel />
            </aside>
          )}
          {state.panel !== null && (
            <aside className="side-panel" data-open-panel={state.panel}>
              <Placeholder name={panelNames[state.panel]} text="" />
            </aside>
          )}
        </div>
        <footer className="player-bar" aria-label="Player">
          <Placeholder name="player-bar" text={state.nowPlaying?.name ?? "Nothing playing"} />
        </footer>
      </div>
      <Toast />
    </div>
  );
}

// The signed-in page: its state lives for as long as the account is shown.
export default function SignedInView({ me, session, appVersion, signOut, refreshAccount }: Props) {
  const store = useMemo(
    () => new ViewStore(me, session?.windowPlace.current() ?? null, (place) => session?.windowPlace.set(place), systemClock),
    // A new session (another account) starts a new view; a new record of the same account does not.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [session]
  );
  useEffect(() => store.dispatch({ type: "me", me }), [store, me]);
  useEffect(() => {
    const start = new ViewStart(
      startDeps(client, refreshAccount, typeof window === "undefined" ? null : window),
      store,
      systemClock
    );
    start.start();
    return () => {
      start.stop();
    };
  }, [store, refreshAccount]);
  useEffect(() => () => store.dispose(), [store]);
  const services = useMemo<ViewServices>(
    () => ({
      store,
      session,
      appVersion,
      signOut,
      packs: (query) => client.packs(query),
      home: () => client.home(),
      readCachedHome: () => readCachedHome(),
      putCachedHome: (sections) => putCachedHome(sections),
      coverUrl: (id) => client.coverUrl(id),
      openUrl: (url) => fireAndForget("openUrl", native.openUrl(url, "")),
      actions: { ...noPreviewActions, ...noDownloadActions, ...noLibraryActions },
    }),
    [store, session, appVersion, signOut]
  );
  return (
    <ViewContext.Provider value={services}>
      <Frame />
    </ViewContext.Provider>
  );
}
