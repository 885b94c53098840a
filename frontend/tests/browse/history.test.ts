import { describe, expect, test } from "vitest";
import { canGoBack, canGoForward, currentEntry, goBack, goForward, openEntry, startingHistory, viewToOpen } from "../../src/browse/history";
import { repairFilters } from "../../src/stored/windowPlace";
import type { BrowseHistory, Collection, HistoryEntry, Navigation, Pack, View, WindowPlace } from "../../src/types";
import { range, storedSound } from "../stored/fixtures";

const noFilters = repairFilters(undefined);
const pack = (packId: number): HistoryEntry => ({ view: { kind: "pack", packId }, filters: noFilters });
const packIds = (history: BrowseHistory) => history.entries.map((e) => (e.view.kind === "pack" ? e.view.packId : e.view.kind));
const history = (count: number, index = count - 1): BrowseHistory => ({ entries: range(count).map(pack), index });
const navigation = (h: BrowseHistory): Navigation => ({
  history: h, query: "kick", selected: storedSound("5"), chosen: ["5", "6"], sort: { field: "bpm", ascending: true },
});

describe("opening a view", () => {
  test.each<[string, BrowseHistory, number[], number]>([
    ["appends after the last", history(3), [1, 2, 3, 99], 3],
    ["drops the forward entries", history(5, 1), [1, 2, 99], 2],
    ["from the first", history(4, 0), [1, 99], 1],
    ["keeps the last 50", history(50), [...range(49, 2), 99], 49],
    ["a full history moved back loses the forward entries first", history(50, 10), [...range(11), 99], 11],
  ])("%s", (_, before, ids, index) => {
    const after = openEntry(navigation(before), pack(99));
    expect(packIds(after.history)).toEqual(ids);
    expect(after.history.index).toBe(index);
  });

  test("clears the query, the selection and the chosen rows, and resets the sort", () => {
    const after = openEntry(navigation(history(2)), pack(99));
    expect({ ...after, history: null }).toEqual({ history: null, query: "", selected: null, chosen: [], sort: { field: "recent", ascending: false } });
  });
});

describe("back and forward", () => {
  test.each<[string, BrowseHistory, "back" | "forward", number]>([
    ["back", history(3), "back", 1],
    ["forward", history(3, 0), "forward", 1],
    ["back at the first stays", history(3, 0), "back", 0],
    ["forward at the last stays", history(3), "forward", 2],
  ])("%s", (_, before, way, index) => {
    const start = navigation(before);
    const after = way === "back" ? goBack(start) : goForward(start);
    expect(after.history.index).toBe(index);
    expect(packIds(after.history)).toEqual(packIds(before));
    const moved = index !== before.index;
    expect(after.query).toBe(moved ? "" : "kick");
    expect([after.selected, after.chosen, after.sort]).toEqual([start.selected, start.chosen, start.sort]);
  });

  test.each([
    [history(1), false, false],
    [history(3), true, false],
    [history(3, 0), false, true],
    [history(3, 1), true, true],
  ])("can move: %j", (h, back, forward) => {
    expect([canGoBack(h), canGoForward(h)]).toEqual([back, forward]);
  });
});

describe("the history at start", () => {
  const place = (entries: HistoryEntry[], index: number): WindowPlace => ({
    account: "ann@example.com", history: { entries, index }, query: "", sort: { field: "recent", ascending: false }, selected: null, nowPlaying: null,
  });
  test.each<[string, WindowPlace | null, (number | string)[], number]>([
    ["none kept gives the packs view", null, ["packs"], 0],
    ["the kept one", place(range(3).map(pack), 1), [1, 2, 3], 1],
    ["an index past the end goes to the last", place(range(3).map(pack), 7), [1, 2, 3], 2],
  ])("%s", (_, kept, ids, index) => {
    const h = startingHistory(kept);
    expect(packIds(h)).toEqual(ids);
    expect(h.index).toBe(index);
    expect(currentEntry(h).filters).toEqual(noFilters);
  });
});

describe("the view that opens", () => {
  const known = (fields: Partial<Pack>): Pack => ({ id: 4, name: "Chords", sampleCount: 0, midiCount: 12, ...fields }) as Pack;
  const collections: Collection[] = [{ id: "c1", name: "Drums", samples: [] }];
  test.each<[string, View, Pack | null, View]>([
    ["a pack of MIDI files only opens its MIDI page", { kind: "pack", packId: 4 }, known({}), { kind: "midiPack", packId: 4 }],
    ["a pack with sounds", { kind: "pack", packId: 4 }, known({ sampleCount: 3 }), { kind: "pack", packId: 4 }],
    ["a pack with neither", { kind: "pack", packId: 4 }, known({ midiCount: 0 }), { kind: "pack", packId: 4 }],
    ["a pack not known yet", { kind: "pack", packId: 4 }, null, { kind: "pack", packId: 4 }],
    ["another pack's record", { kind: "pack", packId: 5 }, known({}), { kind: "pack", packId: 5 }],
    ["a collection that exists", { kind: "collection", id: "c1" }, null, { kind: "collection", id: "c1" }],
    ["a collection that is gone", { kind: "collection", id: "c2" }, null, { kind: "sounds" }],
  ])("%s", (_, view, knownPack, expected) => {
    expect(viewToOpen(view, { pack: knownPack, collections })).toEqual(expected);
  });
});
