import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { client } from "../api/client";
import { currentEntry } from "../browse/history";
import { fireAndForget } from "../native/fireAndForget";
import * as native from "../native/wrapper";
import type { ReadySession } from "../shell/readySessionTypes";
import { systemClock } from "../stored/clock";
import { putCachedHome, readCachedHome } from "../stored/pageCache";
import type { AccountRecord } from "../types";
import AppearanceFromPrefs from "./account/AppearanceFromPrefs";
import Content from "./Content";
import DetailPanel from "./detail/DetailPanel";
import Dialogs from "./dialogs/Dialogs";
import ChosenBar from "./downloads/ChosenBar";
import { DownloadController } from "./downloads/downloadController";
import { downloadDeps, withDownloadEvents } from "./downloads/downloadDeps";
import DownloadsPanel from "./downloads/DownloadsPanel";
import { DownloadsContext } from "./downloads/DownloadsContext";
import { hasDetailPanel } from "./layout/browseEntries";
import { InstrumentContext } from "./instrument/InstrumentContext";
import { InstrumentController } from "./instrument/InstrumentController";
import { instrumentDeps } from "./instrument/instrumentDeps";
import Banners from "./layout/Banners";
import { libraryActions } from "./library/libraryActions";
import Sidebar from "./layout/Sidebar";
import Toast from "./layout/Toast";
import TopBar from "./layout/TopBar";
import { mountKeys } from "./keys/keyHandler";
import PlansDialog from "./plans/PlansDialog";
import PlayerBar from "./player/PlayerBar";
import { soundTarget } from "./social/feedback";
import WhatsNewPanel from "./social/WhatsNewPanel";
import { PreviewController } from "./preview/PreviewController";
import { previewDeps } from "./preview/previewDeps";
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

function Frame() {
  const state = useViewState();
  const view = currentEntry(state.history).view;
  const detail = hasDetailPanel(view);
  return (
    <div
      className={[
        "frame",
        detail ? "with-detail" : "",
        state.panel !== null ? "with-panel" : "",
        state.dialog !== null || state.plansReason !== null ? "with-dialog" : "",
      ]
        .filter(Boolean)
        .join(" ")}
    >
      <Sidebar />
      <div className="main-column">
        <TopBar />
        <Banners />
        <div className="work-area">
          <div className="content-column">
            <ChosenBar />
            <div className="content-scroll" role="region" aria-label="Content">
              <Content />
            </div>
          </div>
          {detail && (
            <aside className="detail-panel" aria-label="Sound details">
              <DetailPanel />
            </aside>
          )}
          {state.panel !== null && (
            <aside className="side-panel" data-open-panel={state.panel}>
              {state.panel === "downloads" ? <DownloadsPanel /> : <WhatsNewPanel />}
            </aside>
          )}
        </div>
        <footer className="player-bar" aria-label="Player">
          <PlayerBar />
        </footer>
      </div>
      <AppearanceFromPrefs />
      <Toast />
      <Dialogs />
      <PlansDialog />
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
  // The shell shows a changed record through this view's props, one render later (and an unchanged
  // one not at all); a render of the view's own, committed after the effect above, marks the moment
  // the state holds whatever the refresh brought.
  const [, setRendered] = useState(0);
  const afterRender = useRef<(() => void)[]>([]);
  useEffect(() => {
    for (const resolve of afterRender.current.splice(0)) resolve();
  });
  const refreshView = useCallback(async () => {
    await refreshAccount();
    await new Promise<void>((resolve) => {
      afterRender.current.push(resolve);
      setRendered((n) => n + 1);
    });
  }, [refreshAccount]);
  const downloads = useMemo(
    () => new DownloadController(downloadDeps(client, store, session, refreshAccount, systemClock)),
    [store, session, refreshAccount]
  );
  useEffect(() => {
    const start = new ViewStart(
      withDownloadEvents(startDeps(client, refreshAccount, typeof window === "undefined" ? null : window), downloads),
      store,
      systemClock
    );
    downloads.start();
    start.start();
    return () => {
      start.stop();
      downloads.stop();
    };
  }, [store, refreshAccount, downloads]);
  useEffect(() => () => store.dispose(), [store]);
  // The preview's automatic download goes through the view's download actions, joined below.
  const joined = useRef<ViewServices | null>(null);
  const preview = useMemo(
    () => new PreviewController(previewDeps(client, session, (sound, auto) => joined.current?.actions.download(sound, auto)), store),
    [store, session]
  );
  useEffect(() => {
    preview.start();
    return () => preview.stop();
  }, [preview]);
  const instrument = useMemo(
    () => new InstrumentController(instrumentDeps(store, session, (sound) => joined.current?.actions.download(sound), systemClock)),
    [store, session]
  );
  useEffect(() => {
    instrument.start();
    return () => instrument.stop();
  }, [instrument]);
  const services = useMemo<ViewServices>(
    () => ({
      store,
      session,
      appVersion,
      signOut,
      refreshAccount: refreshView,
      packs: (query) => client.packs(query),
      samples: (query) => client.samples(query),
      forYou: () => client.forYou(),
      home: () => client.home(),
      readCachedHome: () => readCachedHome(),
      putCachedHome: (sections) => putCachedHome(sections),
      coverUrl: (id) => client.coverUrl(id),
      openUrl: (url) => fireAndForget("openUrl", native.openUrl(url, "")),
      actions: {
        ...preview.actions,
        ...downloads.actions,
        ...libraryActions(session),
        ...instrument.actions,
        edit: (sound) => store.dispatch({ type: "dialog", dialog: { kind: "edit", sound } }),
        report: (sound) => store.dispatch({ type: "dialog", dialog: { kind: "feedback", target: soundTarget(sound) } }),
      },
    }),
    [store, session, appVersion, signOut, refreshView, preview, downloads, instrument]
  );
  useEffect(() => {
    joined.current = services;
  }, [services]);
  useEffect(() => (typeof document === "undefined" ? undefined : mountKeys(document, services)), [services]);
  return (
    <ViewContext.Provider value={services}>
      <DownloadsContext.Provider value={downloads}>
        <InstrumentContext.Provider value={instrument}>
          <Frame />
        </InstrumentContext.Provider>
      </DownloadsContext.Provider>
    </ViewContext.Provider>
  );
}
