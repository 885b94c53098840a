// Holds the signed-in view's state for React, writes the window's place whenever the part it keeps
// changes, and takes a toast down after its time.
import { systemClock, type Clock } from "../../stored/clock";
import type { AccountRecord, WindowPlace } from "../../types";
import { initialViewState, placeOf, samePlace, viewReducer, type ViewAction, type ViewState } from "./viewState";

export const toastMs = 4_000;

export class ViewStore {
  private state: ViewState;
  private readonly listeners = new Set<() => void>();
  private readonly watchers = new Set<(action: ViewAction, before: ViewState, after: ViewState) => void>();
  private toastHandle: unknown = null;

  constructor(
    me: AccountRecord,
    place: WindowPlace | null,
    private readonly writePlace: (place: WindowPlace) => void,
    private readonly clock: Clock = systemClock
  ) {
    this.state = initialViewState(me, place);
  }

  readonly snapshot = (): ViewState => this.state;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  // For controllers that act on what happened (a download finished or failed), not only on the state.
  readonly watch = (watcher: (action: ViewAction, before: ViewState, after: ViewState) => void): (() => void) => {
    this.watchers.add(watcher);
    return () => this.watchers.delete(watcher);
  };

  readonly dispatch = (action: ViewAction): void => {
    const before = this.state;
    const after = viewReducer(before, action);
    if (after === before) return;
    this.state = after;
    if (!samePlace(before, after)) this.writePlace(placeOf(after));
    if (action.type === "toast") this.scheduleToastEnd(action.text !== null);
    for (const listener of this.listeners) listener();
    for (const watcher of this.watchers) watcher(action, before, after);
  };

  showToast(text: string): void {
    this.dispatch({ type: "toast", text });
  }

  showError(message: string): void {
    this.dispatch({ type: "error", message });
  }

  dispose(): void {
    if (this.toastHandle !== null) this.clock.clearTimeout(this.toastHandle);
    this.toastHandle = null;
    this.listeners.clear();
    this.watchers.clear();
  }

  // A newer toast replaces the one shown and gets its own full time.
  private scheduleToastEnd(shown: boolean): void {
    if (this.toastHandle !== null) this.clock.clearTimeout(this.toastHandle);
    this.toastHandle = null;
    if (!shown) return;
    this.toastHandle = this.clock.setTimeout(() => {
      this.toastHandle = null;
      this.dispatch({ type: "toast", text: null });
    }, toastMs);
  }
}
