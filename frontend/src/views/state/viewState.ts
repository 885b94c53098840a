// The signed-in view's page-wide state and every change to it, as pure functions of the state.
import { canGoBack, canGoForward, goBack, goForward, openEntry, defaultSort, startingHistory } from "../../browse/history";
import { hostInfoChanged } from "../../browse/playOptions";
import type {
  AccountRecord,
  BrowseHistory,
  DownloadState,
  Filters,
  Follow,
  HistoryEntry,
  HostInfo,
  NavItem,
  Navigation,
  NotificationEntry,
  Pack,
  PreviewState,
  SamplerState,
  Sort,
  SortField,
  Sound,
  View,
  WindowPlace,
} from "../../types";
import type { DialogState } from "../dialogs/dialogTypes";

export const queryLimit = 100;

export type PanelKind = "downloads" | "whatsNew";

export interface ViewState {
  me: AccountRecord;
  preview: PreviewState;
  volume: number;
  hostInfo: HostInfo | null;
  downloaded: ReadonlySet<string>;
  // -1 while a download runs without a value yet.
  progress: Readonly<Record<string, number>>;
  awaitingDrag: ReadonlySet<string>;
  nowPlaying: Sound | null;
  selected: Sound | null;
  chosen: string[];
  history: BrowseHistory;
  query: string;
  sort: Sort;
  sampler: SamplerState | null;
  follows: Follow[];
  notifications: NotificationEntry[];
  // null until the server's list arrived (or when it failed): the sidebar shows the defaults.
  nav: NavItem[] | null;
  categories: string[];
  packChoices: Pack[];
  error: string | null;
  toast: { text: string; serial: number } | null;
  panel: PanelKind | null;
  shownList: readonly Sound[];
  // Why the plans dialog is open ("" for no reason), or null while it is closed.
  plansReason: string | null;
  dialog: DialogState | null;
}

export type ViewAction =
  | { type: "volume"; volume: number }
  | { type: "downloads"; ids: string[] }
  | { type: "sampler"; state: SamplerState }
  | { type: "follows"; follows: Follow[] }
  | { type: "notifications"; entries: NotificationEntry[] }
  | { type: "nav"; items: NavItem[] }
  | { type: "categories"; categories: string[] }
  | { type: "packChoices"; packs: Pack[] }
  | { type: "hostInfo"; info: HostInfo }
  | { type: "previewState"; state: PreviewState }
  | { type: "downloadState"; state: DownloadState }
  // A drag started this download: its end says so.
  | { type: "awaitDrag"; id: string }
  | { type: "me"; me: AccountRecord }
  | { type: "open"; entry: HistoryEntry }
  | { type: "back" }
  | { type: "forward" }
  | { type: "query"; text: string }
  | { type: "error"; message: string | null }
  | { type: "toast"; text: string | null }
  | { type: "panel"; panel: PanelKind | null }
  | { type: "select"; sound: Sound | null }
  | { type: "choose"; ids: string[] }
  | { type: "nowPlaying"; sound: Sound | null }
  // The list on screen, in its order: the next and previous rows come from it.
  | { type: "shownList"; sounds: readonly Sound[] }
  // The filter bar: the current entry's filters change in place (no new history entry).
  | { type: "filters"; filters: Filters }
  // The current entry shows another view in its place (the pack page's open folder, a pack that
  // turned out to hold only MIDI): no new entry, nothing else reset.
  | { type: "entryView"; view: View }
  // A download asked for and not yet reported on: its ring shows without a value.
  | { type: "progressStart"; id: string }
  // A download that never reached the program: no ring, and no drag waits for it.
  | { type: "downloadFailed"; id: string }
  // The program no longer has the file.
  | { type: "notDownloaded"; id: string }
  | { type: "plans"; reason: string | null }
  // A header click: sorts by the field, or flips the direction when it is the field already.
  | { type: "sort"; field: SortField }
  | { type: "dialog"; dialog: DialogState | null };

export const idlePreview = (): PreviewState => ({ id: "", playing: false, loading: false, position: 0, length: 0, bpm: 0 });

export function initialViewState(me: AccountRecord, place: WindowPlace | null): ViewState {
  return {
    me,
    preview: idlePreview(),
    volume: 0.8,
    hostInfo: null,
    downloaded: new Set(),
    progress: {},
    awaitingDrag: new Set(),
    nowPlaying: place?.nowPlaying ?? null,
    selected: place?.selected ?? null,
    chosen: [],
    history: startingHistory(place),
    query: place?.query.slice(0, queryLimit) ?? "",
    sort: place?.sort ?? defaultSort(),
    sampler: null,
    follows: [],
    notifications: [],
    nav: null,
    categories: [],
    packChoices: [],
    error: null,
    toast: null,
    panel: null,
    shownList: [],
    plansReason: null,
    dialog: null,
  };
}

const byName = (a: Pack, b: Pack) => a.name.localeCompare(b.name, "en", { sensitivity: "base" }) || a.id - b.id;

function withNavigation(state: ViewState, nav: Navigation): ViewState {
  return { ...state, history: nav.history, query: nav.query, selected: nav.selected, chosen: nav.chosen, sort: nav.sort };
}

const navigationOf = (s: ViewState): Navigation => ({
  history: s.history,
  query: s.query,
  selected: s.selected,
  chosen: s.chosen,
  sort: s.sort,
});

function without(set: ReadonlySet<string>, id: string): ReadonlySet<string> {
  if (!set.has(id)) return set;
  const next = new Set(set);
  next.delete(id);
  return next;
}

function downloadChanged(state: ViewState, event: DownloadState): ViewState {
  if (event.status === "progress") return { ...state, progress: { ...state.progress, [event.id]: event.progress } };
  const { [event.id]: _gone, ...progress } = state.progress;
  const next = { ...state, progress, awaitingDrag: without(state.awaitingDrag, event.id) };
  if (event.status === "done" && !state.downloaded.has(event.id)) next.downloaded = new Set([...state.downloaded, event.id]);
  return next;
}

// The current entry changed in place (no new history entry); null when nothing changed.
function changedCurrent(history: BrowseHistory, change: (entry: HistoryEntry) => HistoryEntry): BrowseHistory | null {
  const { entries, index } = history;
  const entry = entries[index];
  if (entry === undefined) return null;
  const next = change(entry);
  if (JSON.stringify(next) === JSON.stringify(entry)) return null;
  return { entries: entries.map((e, i) => (i === index ? next : e)), index };
}

// The chosen rows were picked from the list the old filters showed.
function withFilters(state: ViewState, filters: Filters): ViewState {
  const history = changedCurrent(state.history, (e) => ({ ...e, filters }));
  return history === null ? state : { ...state, history, chosen: [] };
}

function withEntryView(state: ViewState, view: View): ViewState {
  const history = changedCurrent(state.history, (e) => ({ ...e, view }));
  return history === null ? state : { ...state, history };
}

// A new field starts ascending (A to Z, slow to fast), except the newest first for "recent".
export function sortedBy(sort: Sort, field: SortField): Sort {
  if (sort.field === field) return { field, ascending: !sort.ascending };
  return { field, ascending: field !== "recent" };
}

export function viewReducer(state: ViewState, action: ViewAction): ViewState {
  switch (action.type) {
    case "volume":
      return { ...state, volume: action.volume };
    case "downloads":
      return { ...state, downloaded: new Set([...state.downloaded, ...action.ids]) };
    case "sampler":
      return { ...state, sampler: action.state };
    case "follows":
      return { ...state, follows: action.follows };
    case "notifications":
      return { ...state, notifications: action.entries };
    case "nav":
      return { ...state, nav: action.items };
    case "categories":
      return { ...state, categories: action.categories };
    case "packChoices":
      return { ...state, packChoices: [...action.packs].sort(byName) };
    case "hostInfo":
      return hostInfoChanged(state.hostInfo, action.info) ? { ...state, hostInfo: action.info } : state;
    case "previewState":
      return { ...state, preview: action.state };
    case "downloadState":
      return downloadChanged(state, action.state);
    case "awaitDrag":
      return state.awaitingDrag.has(action.id) ? state : { ...state, awaitingDrag: new Set([...state.awaitingDrag, action.id]) };
    case "me":
      return { ...state, me: action.me };
    case "open":
      return withNavigation(state, openEntry(navigationOf(state), action.entry));
    case "back":
      return canGoBack(state.history) ? withNavigation(state, goBack(navigationOf(state))) : state;
    case "forward":
      return canGoForward(state.history) ? withNavigation(state, goForward(navigationOf(state))) : state;
    case "query":
      return { ...state, query: action.text.slice(0, queryLimit) };
    case "error":
      return { ...state, error: action.message };
    case "toast":
      return { ...state, toast: action.text === null ? null : { text: action.text, serial: (state.toast?.serial ?? 0) + 1 } };
    case "panel":
      return { ...state, panel: state.panel === action.panel ? null : action.panel };
    case "select":
      return { ...state, selected: action.sound };
    case "choose":
      return { ...state, chosen: action.ids };
    case "nowPlaying":
      return { ...state, nowPlaying: action.sound };
    case "shownList":
      return state.shownList === action.sounds ? state : { ...state, shownList: action.sounds };
    case "filters":
      return withFilters(state, action.filters);
    case "entryView":
      return withEntryView(state, action.view);
    case "progressStart":
      return { ...state, progress: { ...state.progress, [action.id]: -1 } };
    case "downloadFailed": {
      const { [action.id]: _gone, ...progress } = state.progress;
      return { ...state, progress, awaitingDrag: without(state.awaitingDrag, action.id) };
    }
    case "notDownloaded":
      return state.downloaded.has(action.id) ? { ...state, downloaded: without(state.downloaded, action.id) } : state;
    case "plans":
      return { ...state, plansReason: action.reason };
    case "sort":
      return { ...state, sort: sortedBy(state.sort, action.field) };
    case "dialog":
      return { ...state, dialog: action.dialog };
  }
}

// What the window keeps of the state, for the account it belongs to.
export function placeOf(state: ViewState): WindowPlace {
  return {
    account: state.me.email,
    history: state.history,
    query: state.query,
    sort: state.sort,
    selected: state.selected,
    nowPlaying: state.nowPlaying,
  };
}

export function samePlace(a: ViewState, b: ViewState): boolean {
  return (
    a.history === b.history &&
    a.query === b.query &&
    a.sort === b.sort &&
    a.selected === b.selected &&
    a.nowPlaying === b.nowPlaying &&
    a.me.email === b.me.email
  );
}
