// The signed-in view's state: where it starts, how each event and move changes it, what the window
// keeps of it and how long a toast stays.
import { describe, expect, test } from "vitest";
import { buildPack, buildSound } from "../../src/api/records";
import { repairFilters } from "../../src/stored/windowPlace";
import { ViewStore, toastMs } from "../../src/views/state/ViewStore";
import { initialViewState, viewReducer, type ViewAction, type ViewState } from "../../src/views/state/viewState";
import type { DownloadState, HistoryEntry, HostInfo, WindowPlace } from "../../src/types";
import { TestClock } from "../support/testClock";
import { testAccount } from "../support/account";

const me = testAccount();
const filters = repairFilters(undefined);
const entry = (view: HistoryEntry["view"], type: "all" | "loop" = "all"): HistoryEntry => ({ view, filters: { ...filters, type } });
const sound = buildSound({ id: "42", packId: 1, packName: "Midnight Trap", name: "kick 01", labels: [] })!;
const run = (state: ViewState, ...actions: ViewAction[]) => actions.reduce(viewReducer, state);

describe("where the view starts", () => {
  const place: WindowPlace = {
    account: me.email,
    history: { entries: [entry({ kind: "packs" }), entry({ kind: "sounds" }, "loop")], index: 1 },
    query: "x".repeat(150),
    sort: { field: "bpm", ascending: true },
    selected: sound,
    nowPlaying: null,
  };
  test.each([
    ["no place: one packs entry with the default filters", null, [{ view: { kind: "packs" }, filters }], 0, "", { field: "recent", ascending: false }, null],
    ["the window's place", place, place.history.entries, 1, "x".repeat(100), place.sort, sound],
  ])("%s", (_name, given, entries, index, query, sort, selected) => {
    const state = initialViewState(me, given);
    expect(state.history).toEqual({ entries, index });
    expect([state.query, state.sort, state.selected]).toEqual([query, sort, selected]);
    expect(state.preview).toEqual({ id: "", playing: false, loading: false, position: 0, length: 0, bpm: 0 });
    expect([state.volume, state.hostInfo, [...state.downloaded], state.progress, state.chosen]).toEqual([0.8, null, [], {}, []]);
  });
});

describe("download events", () => {
  const base = { ...initialViewState(me, null), downloaded: new Set(["1"]), awaitingDrag: new Set(["5", "6"]) };
  const event = (id: string, status: DownloadState["status"], progress = -1): ViewAction => ({
    type: "downloadState",
    state: { id, status, progress, message: "" },
  });
  test.each([
    ["progress is stored", [event("5", "progress", 0.25)], { 5: 0.25 }, ["1"], ["5", "6"]],
    ["a later progress replaces it", [event("5", "progress", 0.25), event("5", "progress", 0.5)], { 5: 0.5 }, ["1"], ["5", "6"]],
    ["done: downloaded, no progress, no longer awaited", [event("5", "progress", 0.5), event("5", "done")], {}, ["1", "5"], ["6"]],
    ["error: not downloaded", [event("5", "progress", 0.5), event("5", "error")], {}, ["1"], ["6"]],
    ["cancelled: not downloaded", [event("6", "progress", 0.9), event("6", "cancelled")], {}, ["1"], ["5"]],
    ["done for an id nobody waits for still counts", [event("77", "done")], {}, ["1", "77"], ["5", "6"]],
  ])("%s", (_name, actions, progress, downloaded, awaiting) => {
    const state = run(base, ...actions);
    expect(state.progress).toEqual(progress);
    expect([...state.downloaded].sort()).toEqual(downloaded);
    expect([...state.awaitingDrag].sort()).toEqual(awaiting);
  });

  test("the program's list joins what events already reported", () => {
    const state = run(base, event("9", "done"), { type: "downloads", ids: ["2", "3"] });
    expect([...state.downloaded].sort()).toEqual(["1", "2", "3", "9"]);
  });
});

describe("the polled host info", () => {
  const host = (bpm: number, extra: Partial<HostInfo> = {}): HostInfo => ({ valid: true, playing: false, bpm, standalone: false, ...extra });
  test.each([
    ["the first answer", [host(120)], host(120)],
    ["a tempo 0.009 away is not a change", [host(120), host(120.009)], host(120)],
    ["a tempo 0.01 away is", [host(120), host(120.01)], host(120.01)],
    ["playing changed", [host(120), host(120.004, { playing: true })], host(120.004, { playing: true })],
    ["valid changed", [host(120), host(120, { valid: false })], host(120, { valid: false })],
  ])("%s", (_name, polls, kept) => {
    const state = run(initialViewState(me, null), ...polls.map((info): ViewAction => ({ type: "hostInfo", info })));
    expect(state.hostInfo).toEqual(kept);
  });

  test("an unchanged poll leaves the state object as it was", () => {
    const first = run(initialViewState(me, null), { type: "hostInfo", info: host(90) });
    expect(viewReducer(first, { type: "hostInfo", info: host(90.001) })).toBe(first);
  });
});

describe("navigation", () => {
  const packs = entry({ kind: "packs" });
  const likes = entry({ kind: "likes" });
  const loops = entry({ kind: "sounds" }, "loop");
  const busy = (state: ViewState): ViewState => ({
    ...state,
    query: "808",
    selected: sound,
    chosen: ["1", "2"],
    sort: { field: "name", ascending: true },
  });
  test.each([
    ["opening resets query, selection, chosen and sort", [{ type: "open", entry: likes }] as ViewAction[], [packs, likes], 1, "", null, [], "recent"],
    ["back clears only the query", [{ type: "open", entry: likes }, { type: "back" }] as ViewAction[], [packs, likes], 0, "", null, [], "recent"],
    ["back at the start changes nothing", [{ type: "back" }] as ViewAction[], [packs], 0, "808", sound, ["1", "2"], "name"],
    ["forward at the end changes nothing", [{ type: "forward" }] as ViewAction[], [packs], 0, "808", sound, ["1", "2"], "name"],
  ])("%s", (_name, actions, entries, index, query, selected, chosen, sortField) => {
    const state = run(busy(initialViewState(me, null)), ...actions);
    expect(state.history).toEqual({ entries, index });
    expect([state.query, state.selected, state.chosen, state.sort.field]).toEqual([query, selected, chosen, sortField]);
  });

  test("opening after going back drops the forward entries", () => {
    const state = run(initialViewState(me, null), { type: "open", entry: likes }, { type: "back" }, { type: "open", entry: loops });
    expect(state.history).toEqual({ entries: [packs, loops], index: 1 });
  });

  test("the history keeps its last 50 entries", () => {
    const opens = Array.from({ length: 60 }, (_, i): ViewAction => ({ type: "open", entry: entry({ kind: "pack", packId: i + 1 }) }));
    const state = run(initialViewState(me, null), ...opens);
    expect(state.history.entries.length).toBe(50);
    expect(state.history.index).toBe(49);
    expect(state.history.entries[0]!.view).toEqual({ kind: "pack", packId: 11 });
  });

  test.each([
    ["a", "a"],
    ["x".repeat(101), "x".repeat(100)],
  ])("the query %# is cut to 100 characters", (text, kept) => {
    expect(run(initialViewState(me, null), { type: "query", text }).query).toBe(kept);
  });
});

describe("the other lists", () => {
  test("the pack filter's list is sorted by name", () => {
    const packs = ["bass Heavy", "Aurora", "ambient Keys", "Zen"].map((name, i) => buildPack({ id: i + 1, name })!);
    const state = run(initialViewState(me, null), { type: "packChoices", packs });
    expect(state.packChoices.map((p) => p.name)).toEqual(["ambient Keys", "Aurora", "bass Heavy", "Zen"]);
  });

  test.each([
    [["downloads"], "downloads"],
    [["downloads", "downloads"], null],
    [["downloads", "whatsNew"], "whatsNew"],
    [["whatsNew", null], null],
  ] as const)("panels %j leave %s open", (panels, open) => {
    const state = run(initialViewState(me, null), ...panels.map((panel): ViewAction => ({ type: "panel", panel })));
    expect(state.panel).toBe(open);
  });
});

describe("the store", () => {
  test("the window's place is written when what it keeps changes, and only then", () => {
    const written: WindowPlace[] = [];
    const store = new ViewStore(me, null, (place) => written.push(place), new TestClock());
    store.dispatch({ type: "volume", volume: 0.3 });
    store.dispatch({ type: "panel", panel: "whatsNew" });
    store.dispatch({ type: "hostInfo", info: { valid: true, playing: false, bpm: 120, standalone: false } });
    expect(written).toEqual([]);
    store.dispatch({ type: "open", entry: entry({ kind: "likes" }) });
    store.dispatch({ type: "query", text: "snare" });
    store.dispatch({ type: "query", text: "snare" });
    store.dispatch({ type: "back" });
    expect(written.map((p) => [p.account, p.history.index, p.history.entries.length, p.query])).toEqual([
      [me.email, 1, 2, ""],
      [me.email, 1, 2, "snare"],
      [me.email, 0, 2, ""],
    ]);
  });

  test("a toast stays 4,000 ms; a newer one gets its own full time", () => {
    const clock = new TestClock();
    const store = new ViewStore(me, null, () => {}, clock);
    store.showToast("first");
    clock.advance(3_000);
    store.showToast("second");
    clock.advance(toastMs - 1);
    expect(store.snapshot().toast?.text).toBe("second");
    clock.advance(1);
    expect(store.snapshot().toast).toBeNull();
    expect(clock.dueTimes()).toEqual([]);
  });
});
