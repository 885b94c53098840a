// "Library & storage": where downloads go, how much room is left, the preview cache and a full sync.
import { useEffect, useMemo, useSyncExternalStore } from "react";
import { syncLabel } from "../../browse/bulkJobs";
import Dialog from "../dialogs/Dialog";
import { useDownloads } from "../downloads/DownloadsContext";
import { useViewState } from "../ViewContext";
import { LibraryController, type LibraryState } from "./libraryController";
import { libraryDeps } from "./libraryDeps";
import { libraryTexts } from "./libraryTexts";
import "./account.css";

export interface LibraryViewProps {
  library: LibraryState;
  pageDownloaded: number;
  onOpen(): void;
  onChange(): void;
  onDefault(): void;
  onClear(): void;
  onSync(): void;
}

// Before the program answers every line is there with a dash, so nothing moves when it does.
export function LibraryView({ library, pageDownloaded, onOpen, onChange, onDefault, onClear, onSync }: LibraryViewProps) {
  const texts = library.info === null ? null : libraryTexts(library.info, pageDownloaded);
  const busy = library.busy || library.info === null;
  return (
    <div className="library-dialog">
      <section className="library-folder">
        <p className="setting-label">Downloads go to</p>
        <p className="library-path" data-role="library-path" title={texts?.path}>
          {texts === null || texts.path === "" ? "—" : texts.path}
        </p>
        <div className="account-buttons">
          <button type="button" className="secondary account-small" data-role="library-open" disabled={busy} onClick={onOpen}>
            Open
          </button>
          <button type="button" className="secondary account-small" data-role="library-change" disabled={busy} onClick={onChange}>
            Change…
          </button>
          {texts?.showDefault === true && (
            <button type="button" className="secondary account-small" data-role="library-default" disabled={busy} onClick={onDefault}>
              Use default
            </button>
          )}
        </div>
      </section>
      <dl className="library-facts">
        <dt>Free on this drive</dt>
        <dd data-role="library-free">{texts?.free ?? "—"}</dd>
        <dt>Downloaded sounds</dt>
        <dd data-role="library-count">{texts?.count ?? "—"}</dd>
        <dt>Preview cache</dt>
        <dd data-role="cache-size">{texts?.cache ?? "—"}</dd>
      </dl>
      <div className="account-buttons">
        <button type="button" className="secondary account-small" data-role="clear-cache" disabled={busy || texts?.canClear !== true} onClick={onClear}>
          Clear preview cache
        </button>
        <button type="button" className="primary account-small" data-role="sync-all" onClick={onSync}>
          {syncLabel}
        </button>
      </div>
      <p
        className={library.message?.error === true ? "account-message error" : "account-message"}
        data-role="library-message"
        role={library.message?.error === true ? "alert" : "status"}
      >
        {library.message?.text ?? ""}
      </p>
    </div>
  );
}

export default function LibraryDialog({ onClose }: { onClose(): void }) {
  const downloads = useDownloads();
  const { downloaded } = useViewState();
  const controller = useMemo(() => new LibraryController(libraryDeps(() => downloads?.syncAll())), [downloads]);
  useEffect(() => {
    void controller.load();
    return () => controller.close();
  }, [controller]);
  const library = useSyncExternalStore(controller.subscribe, controller.snapshot, controller.snapshot);
  return (
    <Dialog name="library" title="Library & storage" onClose={onClose}>
      <LibraryView
        library={library}
        pageDownloaded={downloaded.size}
        onOpen={() => void controller.open()}
        onChange={() => void controller.change()}
        onDefault={() => void controller.useDefault()}
        onClear={() => void controller.clearCache()}
        onSync={() => {
          // The downloads panel (or the plans dialog) shows the sync; this dialog makes way for it.
          controller.syncAll();
          onClose();
        }}
      />
    </Dialog>
  );
}
