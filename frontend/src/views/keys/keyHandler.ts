// The document's key presses turned into the view's shortcuts.
import { currentEntry } from "../../browse/history";
import type { ViewServices } from "../ViewContext";
import { neighbour } from "../preview/neighbours";
import { currentSound, keyAction, seekFraction, targetKind, type KeyAction, type TargetLike } from "./keyAction";

// A dialog or a menu takes the keys from the page.
export const overlays = "dialog[open], [role=dialog], [role=menu], [data-role=sound-menu], [data-role=plans-dialog]";

interface KeyDocument {
  addEventListener(type: "keydown", listener: (event: KeyboardEvent) => void): void;
  removeEventListener(type: "keydown", listener: (event: KeyboardEvent) => void): void;
  querySelector(selectors: string): Element | null;
}

export function mountKeys(doc: KeyDocument, services: ViewServices): () => void {
  const onKey = (event: KeyboardEvent) => {
    if (event.defaultPrevented || event.isComposing) return;
    const state = services.store.snapshot();
    const current = currentSound(state.nowPlaying, state.preview, state.selected);
    const action = keyAction(event, {
      target: targetKind(event.target as TargetLike | null),
      overlay: doc.querySelector(overlays) !== null,
      instrument: currentEntry(state.history).view.kind === "instrument",
      chosen: state.chosen.length,
      panelOpen: state.panel !== null,
      current: current !== null,
      currentPreviewed: current !== null && current.id === state.preview.id,
      selected: state.selected !== null,
    });
    if (action === null) return;
    event.preventDefault();
    run(action, services, doc);
  };
  doc.addEventListener("keydown", onKey);
  return () => doc.removeEventListener("keydown", onKey);
}

function run(action: KeyAction, services: ViewServices, doc: KeyDocument): void {
  const { store, actions } = services;
  const state = store.snapshot();
  const list = state.shownList;
  const current = currentSound(state.nowPlaying, state.preview, state.selected);
  switch (action.kind) {
    case "focusSearch": {
      const search = doc.querySelector("[data-role=search]") as HTMLInputElement | null;
      search?.focus();
      search?.select();
      return;
    }
    case "clearChosen":
      return store.dispatch({ type: "choose", ids: [] });
    case "closePanel":
      // The panel action toggles: naming the open one closes it.
      return store.dispatch({ type: "panel", panel: state.panel });
    case "chooseAll":
      return store.dispatch({ type: "choose", ids: list.map((s) => s.id) });
    case "openSettings":
      return store.dispatch({ type: "dialog", dialog: { kind: "settings" } });
  }
  if (current === null) return;
  switch (action.kind) {
    case "like":
      return actions.toggleLike(current);
    case "edit":
      return actions.edit(current);
    case "download":
      return actions.download(current);
    case "seek":
      return actions.seek(current, seekFraction(state.preview, action.by), list);
    case "toggle":
      return actions.togglePlay(current, list);
    case "playSelected":
      if (state.selected !== null) actions.playFromStart(state.selected, list);
      return;
    case "step": {
      const next = neighbour(list, current.id, action.by);
      if (next === null) return;
      store.dispatch({ type: "select", sound: next });
      actions.playFromStart(next, list);
      return;
    }
  }
}
