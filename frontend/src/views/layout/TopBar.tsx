import { canGoBack, canGoForward, currentEntry } from "../../browse/history";
import { unfinishedCount } from "../../browse/bulkJobs";
import { queryLimit, type PanelKind } from "../state/viewState";
import { useServices, useUserData, useViewState } from "../ViewContext";
import { BellIcon } from "../list/icons";
import { unreadCount } from "../social/whatsNew";
import { searchPlaceholder } from "./browseEntries";

function PanelButton({ panel, label, icon, count, role }: { panel: PanelKind; label: string; icon?: React.ReactNode; count?: number; role?: string }) {
  const { store } = useServices();
  const open = useViewState().panel === panel;
  return (
    <button
      type="button"
      className={open ? "bar-button open" : "bar-button"}
      aria-pressed={open}
      data-panel={panel}
      data-role={role}
      onClick={() => store.dispatch({ type: "panel", panel })}
    >
      {icon}
      {label}
      {count !== undefined && count > 0 && <span className="badge">{count}</span>}
    </button>
  );
}

export default function TopBar() {
  const { store } = useServices();
  const state = useViewState();
  const data = useUserData();
  const unseen = unreadCount(state.notifications, data.seenAt);
  return (
    <header className="top-bar">
      <div className="history-buttons">
        <button type="button" className="icon-button" aria-label="Back" title="Back" disabled={!canGoBack(state.history)} onClick={() => store.dispatch({ type: "back" })}>
          ‹
        </button>
        <button type="button" className="icon-button" aria-label="Forward" title="Forward" disabled={!canGoForward(state.history)} onClick={() => store.dispatch({ type: "forward" })}>
          ›
        </button>
      </div>
      <input
        className="search"
        type="search"
        data-role="search"
        maxLength={queryLimit}
        placeholder={searchPlaceholder(currentEntry(state.history).view)}
        value={state.query}
        onChange={(e) => store.dispatch({ type: "query", text: e.target.value })}
      />
      <div className="panel-buttons">
        <PanelButton panel="downloads" label="Downloads" count={unfinishedCount(data.jobs)} role="open-downloads" />
        <PanelButton panel="whatsNew" label="What's new" icon={<BellIcon />} count={unseen} role="open-whats-new" />
        <button type="button" className="bar-button" data-role="open-settings" onClick={() => store.dispatch({ type: "dialog", dialog: { kind: "settings" } })}>
          Settings
        </button>
      </div>
    </header>
  );
}
