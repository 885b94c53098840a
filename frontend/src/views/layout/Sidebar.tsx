import { useState } from "react";
import { currentEntry } from "../../browse/history";
import { makeId } from "../../stored/ids";
import { repairFilters } from "../../stored/windowPlace";
import type { HistoryEntry, View } from "../../types";
import { updateUserData, useServices, useUserData, useViewState } from "../ViewContext";
import AccountBox from "./AccountBox";
import { browseEntries, isCurrentEntry } from "./browseEntries";

export const noCollectionsText = "Save sounds into collections from the ⋮ menu.";

const plain = (view: View): HistoryEntry => ({ view, filters: repairFilters(undefined) });

// `nav` names the entry for the end-to-end road: the server's key, or the kind of view it opens.
function NavButton({ entry, label, count, nav }: { entry: HistoryEntry; label: string; count?: number; nav: string }) {
  const { store } = useServices();
  const state = useViewState();
  const current = isCurrentEntry(entry, currentEntry(state.history));
  return (
    <button
      type="button"
      className={current ? "nav-item current" : "nav-item"}
      aria-current={current ? "page" : undefined}
      data-nav={nav}
      data-collection-id={entry.view.kind === "collection" ? entry.view.id : undefined}
      onClick={() => store.dispatch({ type: "open", entry })}
    >
      <span className="nav-label">{label}</span>
      {count !== undefined && <span className="nav-count">{count}</span>}
    </button>
  );
}

function NewCollection() {
  const services = useServices();
  const [name, setName] = useState<string | null>(null);
  if (name === null)
    return (
      <button type="button" className="icon-button" title="New collection" aria-label="New collection" onClick={() => setName("")}>
        +
      </button>
    );
  const create = () => {
    const trimmed = name.trim();
    if (trimmed !== "")
      updateUserData(services, (d) => ({ ...d, collections: [...d.collections, { id: makeId(), name: trimmed, samples: [] }] }));
    setName(null);
  };
  return (
    <input
      className="inline-name"
      autoFocus
      maxLength={60}
      placeholder="Collection name"
      value={name}
      onChange={(e) => setName(e.target.value)}
      onBlur={create}
      onKeyDown={(e) => {
        if (e.key === "Enter") create();
        if (e.key === "Escape") setName(null);
      }}
    />
  );
}

export default function Sidebar() {
  const services = useServices();
  const state = useViewState();
  const data = useUserData();
  const downloadedCount = data.library.filter((sound) => state.downloaded.has(sound.id)).length;
  return (
    <nav className="sidebar" aria-label="Browse">
      <div className="brand">Velmoranth</div>
      <div className="sidebar-scroll">
        <h2 className="group-title">Browse</h2>
        {browseEntries(state.nav).map((item) => (
          <NavButton key={item.key} entry={item.entry} label={item.label} nav={item.key} />
        ))}
        <NavButton nav="foryou" entry={plain({ kind: "foryou" })} label="For you" />
        <NavButton nav="instrument" entry={plain({ kind: "instrument" })} label="Keys & Kit" />
        <h2 className="group-title">Library</h2>
        <NavButton nav="likes" entry={plain({ kind: "likes" })} label="Likes" count={data.likes.length} />
        <NavButton nav="recent" entry={plain({ kind: "recent" })} label="Recently played" count={data.recent.length} />
        <NavButton nav="downloaded" entry={plain({ kind: "downloaded" })} label="Downloaded" count={downloadedCount} />
        {data.searches.length > 0 && <h2 className="group-title">Saved searches</h2>}
        {data.searches.map((search) => (
          <div className="nav-row" key={search.id}>
            <button
              type="button"
              className="nav-item"
              data-nav="saved-search"
              data-search-id={search.id}
              onClick={() => {
                services.store.dispatch({ type: "open", entry: { view: { kind: "sounds" }, filters: repairFilters(search.filters) } });
                services.store.dispatch({ type: "query", text: search.query });
              }}
            >
              <span className="nav-label">{search.name}</span>
            </button>
            <button
              type="button"
              className="icon-button remove"
              title="Remove saved search"
              aria-label={`Remove ${search.name}`}
              onClick={() => updateUserData(services, (d) => ({ ...d, searches: d.searches.filter((s) => s.id !== search.id) }))}
            >
              ×
            </button>
          </div>
        ))}
        <div className="group-head">
          <h2 className="group-title">Collections</h2>
          <NewCollection />
        </div>
        {data.collections.length === 0 ? (
          <p className="sidebar-hint">{noCollectionsText}</p>
        ) : (
          data.collections.map((c) => (
            <NavButton key={c.id} nav="collection" entry={plain({ kind: "collection", id: c.id })} label={c.name} count={c.samples.length} />
          ))
        )}
      </div>
      <AccountBox />
    </nav>
  );
}
