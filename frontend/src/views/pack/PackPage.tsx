// The pack page: its header, the sounds by folder or category, and the list.
import { useEffect, useMemo, useRef, useState } from "react";
import { currentEntry } from "../../browse/history";
import { repairFilters } from "../../stored/windowPlace";
import type { PackPage as PackAnswer, View } from "../../types";
import SoundList from "../list/SoundList";
import { registerDemo } from "../preview/demoGate";
import { updateUserData, useServices, useUserData, useViewState } from "../ViewContext";
import { DemoPlayer, type DemoState } from "./demoPlayer";
import { toggleFollow } from "./follows";
import { ArrangementSwitch, CategoryTabs, FolderTree } from "./PackBrowser";
import PackHeader from "./PackHeader";
import { firstGenre, genreFollow, isFollowed, packFollow } from "./packHeader";
import { loadPack } from "./packLoad";
import { packPageDeps, type PackPageDeps } from "./packPageDeps";
import { packRedirect } from "./packRedirect";
import { categoryRows, folderChoice, packArrangement, packList, packListEmptyText, type PackArrangement } from "./packSounds";
import FilterBar from "../filters/FilterBar";
import { packTarget } from "../social/feedback";
import "./pack.css";

export { packEmptyText } from "./packSounds";

type PackView = Extract<View, { kind: "pack" }>;

export default function PackPage({ view, deps = packPageDeps }: { view: PackView; deps?: PackPageDeps }) {
  const services = useServices();
  const { store } = services;
  const state = useViewState();
  const userData = useUserData();
  const [answer, setAnswer] = useState<PackAnswer | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [attempt, setAttempt] = useState(0);
  const [demo, setDemo] = useState<DemoState>("idle");
  const [includeSubfolders, setIncludeSubfolders] = useState(false);
  const [category, setCategory] = useState("");
  const player = useRef<DemoPlayer | null>(null);
  const packId = view.packId;

  useEffect(() => {
    let alive = true;
    setFailure(null);
    void loadPack(packId, deps, {
      show: (page) => {
        const target = packRedirect({ kind: "pack", packId }, page.pack);
        if (target !== null) {
          store.dispatch({ type: "entryView", view: target });
          return;
        }
        setAnswer(page);
      },
      failed: (message, shown) => (shown ? store.dispatch({ type: "error", message }) : setFailure(message)),
      current: () => alive,
    });
    return () => {
      alive = false;
    };
  }, [packId, attempt, deps, store]);

  useEffect(() => {
    const made = new DemoPlayer(packId, {
      demoUrl: (id) => deps.demoUrl(id),
      stopPreview: () => services.actions.stop(),
      makeAudio: deps.makeAudio,
      register: registerDemo,
      onChange: setDemo,
      onError: (message) => store.dispatch({ type: "toast", text: message }),
    });
    player.current = made;
    return () => made.dispose();
  }, [packId, deps, services, store]);

  const samples = answer?.pack.id === packId ? answer.samples : [];
  const entry = currentEntry(state.history);
  const filters = entry.filters;
  const { arrangement, switchable } = packArrangement(samples, userData.prefs.packView);
  const folders = useMemo(() => folderChoice(samples, view.folder, state.query), [samples, view.folder, state.query]);
  const sounds = useMemo(
    () => packList(samples, { arrangement, folder: folders.path, includeSubfolders, category }, state.query, filters, state.sort),
    [samples, arrangement, folders.path, includeSubfolders, category, state.query, filters, state.sort]
  );

  if (answer === null || answer.pack.id !== packId) {
    return (
      <section className="pack-page loading" data-role="pack-page" data-pack-id={packId} aria-busy={failure === null}>
        <div className="pack-head ghost" aria-hidden="true" />
        {failure !== null && (
          <div className="load-error">
            <p>{failure}</p>
            <button type="button" className="secondary small" onClick={() => setAttempt((n) => n + 1)}>Try again</button>
          </div>
        )}
      </section>
    );
  }

  const pack = answer.pack;
  const genre = firstGenre(pack);
  const follow = (f: Parameters<typeof toggleFollow>[2]) => void toggleFollow(deps, store, f);
  const choose = (next: PackArrangement) =>
    updateUserData(services, (data) => (data.prefs.packView === next ? data : { ...data, prefs: { ...data.prefs, packView: next } }));
  const openFolder = (path: string) => store.dispatch({ type: "entryView", view: { kind: "pack", packId, folder: path } });

  return (
    <section className="pack-page" data-role="pack-page" data-pack-id={packId}>
      <PackHeader
        pack={pack}
        now={deps.now()}
        demo={demo}
        packFollowed={isFollowed(state.follows, packFollow(pack))}
        genreFollowed={genre !== "" && isFollowed(state.follows, genreFollow(genre))}
        onDemo={() => player.current?.toggle()}
        onMidi={() => store.dispatch({ type: "open", entry: { view: { kind: "midiPack", packId }, filters: repairFilters(undefined) } })}
        onFollow={() => follow(packFollow(pack))}
        onGenreFollow={() => follow(genreFollow(genre))}
        onReport={() => store.dispatch({ type: "dialog", dialog: { kind: "feedback", target: packTarget(pack) } })}
      />
      <div className="pack-tools">
        {switchable && <ArrangementSwitch arrangement={arrangement} choose={choose} />}
        {arrangement === "folders" && folders.offersSubfolders && (
          <label className="include-subfolders">
            <input type="checkbox" data-role="include-subfolders" checked={includeSubfolders} onChange={(event) => setIncludeSubfolders(event.target.checked)} />
            Include sub-folders
          </label>
        )}
      </div>
      {arrangement === "categories" && <CategoryTabs levels={categoryRows(samples, category)} chosen={category} total={samples.length} choose={setCategory} />}
      <FilterBar showPack={false} showCategory={arrangement !== "categories"} />
      <div className={arrangement === "folders" ? "pack-body with-folders" : "pack-body"}>
        {arrangement === "folders" && <FolderTree tree={folders.tree} open={folders.path} choose={openFolder} />}
        <div className="pack-list-area">
          <SoundList kind="pack" sounds={sounds} loading={false} hasMore={false} emptyText={packListEmptyText(samples)} />
        </div>
      </div>
    </section>
  );
}
