import { afterAll, beforeAll, beforeEach, describe, expect, test, vi } from "vitest";
import { getUiState, setUiState } from "../../src/native/wrapper";
import type { HistoryEntry, View, WindowPlace } from "../../src/types";
import {
  placeForAccount,
  placeTooBigMessage,
  readWindowPlace,
  repairFilters,
  repairView,
  WindowPlaceWriter,
  writeWindowPlace,
} from "../../src/stored/windowPlace";
import { startLocalDataProgram, settle, type LocalDataProgram } from "../support/localDataProgram";
import { TestClock } from "../support/testClock";
import { range, storedSound } from "./fixtures";

const noFilters = repairFilters(undefined);
const entry = (view: View): HistoryEntry => ({ view, filters: noFilters });
const place = (fields: Partial<WindowPlace> = {}): WindowPlace => ({
  account: "ann@example.com",
  history: { entries: [entry({ kind: "packs" })], index: 0 },
  query: "",
  sort: { field: "recent", ascending: false },
  selected: null,
  nowPlaying: null,
  ...fields,
});
const text = (fields: Record<string, unknown>) =>
  JSON.stringify({ v: 1, account: "ann@example.com", history: { entries: [{ view: { kind: "packs" } }], index: 0 }, ...fields });

describe("a text that is no place", () => {
  test.each([
    ["no data", null],
    ["an empty text", ""],
    ["a text that does not parse", "{"],
    ["an array", "[]"],
    ["v 2", text({ v: 2 })],
    ["v as text", text({ v: "1" })],
    ["no account", text({ account: undefined })],
    ["an account that is not text", text({ account: 5 })],
    ["no history", text({ history: undefined })],
    ["a history that is an array", text({ history: [] })],
    ["an empty history", text({ history: { entries: [], index: 0 } })],
    ["a history whose entries are not a list", text({ history: { entries: {}, index: 0 } })],
    ["a history of entries that are all dropped", text({ history: { entries: [{ view: { kind: "pack" } }, "packs"], index: 0 } })],
  ])("%s gives none", (_, value) => {
    expect(readWindowPlace(value)).toBeNull();
  });
});

describe("views", () => {
  test.each<[string, unknown, View | null]>([
    ["packs", { kind: "packs" }, { kind: "packs" }],
    ["sounds", { kind: "sounds", extra: 1 }, { kind: "sounds" }],
    ["likes", { kind: "likes" }, { kind: "likes" }],
    ["foryou", { kind: "foryou" }, { kind: "foryou" }],
    ["recent", { kind: "recent" }, { kind: "recent" }],
    ["downloaded", { kind: "downloaded" }, { kind: "downloaded" }],
    ["instrument", { kind: "instrument" }, { kind: "instrument" }],
    ["midiPacks", { kind: "midiPacks" }, { kind: "midiPacks" }],
    ["midiPack", { kind: "midiPack", packId: 4 }, { kind: "midiPack", packId: 4 }],
    ["midiPack without a pack", { kind: "midiPack" }, null],
    ["section", { kind: "section", id: "western" }, { kind: "section", id: "western" }],
    ["section with a number", { kind: "section", id: 2 }, null],
    ["section of another name", { kind: "section", id: "custom-2" }, null],
    ["pack", { kind: "pack", packId: 9 }, { kind: "pack", packId: 9 }],
    ["pack with a folder", { kind: "pack", packId: 9, folder: "Loops/Drums" }, { kind: "pack", packId: 9, folder: "Loops/Drums" }],
    ["pack with a long folder", { kind: "pack", packId: 9, folder: "f".repeat(1001) }, { kind: "pack", packId: 9, folder: "f".repeat(1000) }],
    ["pack with a folder that is not text", { kind: "pack", packId: 9, folder: 3 }, { kind: "pack", packId: 9 }],
    ["pack 0", { kind: "pack", packId: 0 }, null],
    ["pack -1", { kind: "pack", packId: -1 }, null],
    ["pack 1.5", { kind: "pack", packId: 1.5 }, null],
    ["pack as text", { kind: "pack", packId: "9" }, null],
    ["collection", { kind: "collection", id: "c1" }, { kind: "collection", id: "c1" }],
    ["collection with a long id", { kind: "collection", id: "c".repeat(101) }, { kind: "collection", id: "c".repeat(100) }],
    ["collection with a number id", { kind: "collection", id: 1 }, null],
    ["store", { kind: "store", sectionId: 3 }, { kind: "store", sectionId: 3 }],
    ["store without a section", { kind: "store", sectionId: null }, null],
    ["product", { kind: "product", productId: 5, sectionId: 3 }, { kind: "product", productId: 5, sectionId: 3 }],
    ["product without a section", { kind: "product", productId: 5 }, null],
    ["an unknown kind", { kind: "settings" }, null],
    ["no kind", {}, null],
    ["not an object", "packs", null],
  ])("%s", (_, view, expected) => {
    expect(repairView(view)).toEqual(expected);
  });
});

describe("filters", () => {
  test("missing fields are empty, the type all", () => {
    expect(repairFilters(undefined)).toEqual({
      type: "all", key: "", bpmMin: "", bpmMax: "", category: "", packId: "", exclude: "", compatible: "", tag: "",
    });
  });

  test.each([
    ["type loop", { type: "loop" }, { type: "loop" }],
    ["type oneshot", { type: "oneshot" }, { type: "oneshot" }],
    ["type unknown", { type: "midi" }, { type: "all" }],
    ["key cut to 20", { key: "k".repeat(21) }, { key: "k".repeat(20) }],
    ["bpmMin cut to 6", { bpmMin: "1234567" }, { bpmMin: "123456" }],
    ["bpmMax as a number", { bpmMax: 120 }, { bpmMax: "" }],
    ["category cut to 500", { category: "c".repeat(501) }, { category: "c".repeat(500) }],
    ["packId cut to 12", { packId: "1".repeat(13) }, { packId: "1".repeat(12) }],
    ["exclude cut to 200", { exclude: "e".repeat(201) }, { exclude: "e".repeat(200) }],
    ["compatible", { compatible: "1" }, { compatible: "1" }],
    ["compatible as true", { compatible: true }, { compatible: "" }],
    ["tag cut to 60", { tag: "t".repeat(61) }, { tag: "t".repeat(60) }],
  ])("%s", (_, filters, expected) => {
    expect(repairFilters(filters)).toEqual({ ...noFilters, ...expected });
  });
});

describe("history, query, sort and the sounds", () => {
  const entries = (count: number) => range(count).map((packId) => ({ view: { kind: "pack", packId }, filters: {} }));

  test.each([
    ["an index inside", 5, 2, 2],
    ["no index: the last", 5, undefined, 4],
    ["an index as text: the last", 5, "2", 4],
    ["an index past the end", 5, 9, 4],
    ["a negative index", 5, -3, 0],
    ["a fraction", 5, 2.7, 2],
    ["sixty entries keep the last fifty; the index follows its entry", 60, 30, 20],
    ["sixty entries, the last one shown", 60, 59, 49],
    ["sixty entries, an index among the ones cut", 60, 3, 0],
  ])("%s", (_, count, index, expected) => {
    const read = readWindowPlace(text({ history: { entries: entries(count), index } }));
    expect(read?.history.entries).toHaveLength(Math.min(50, count));
    expect(read?.history.index).toBe(expected);
    expect(read?.history.entries[0]?.view).toEqual({ kind: "pack", packId: Math.max(1, count - 49) });
  });

  test("entries are repaired one by one and the broken ones dropped", () => {
    const read = readWindowPlace(text({
      history: { entries: [{ view: { kind: "likes" }, filters: { type: "loop" } }, { view: { kind: "pack" } }, null, { view: { kind: "sounds" } }], index: 2 },
    }));
    expect(read?.history).toEqual({
      entries: [{ view: { kind: "likes" }, filters: { ...noFilters, type: "loop" } }, entry({ kind: "sounds" })],
      index: 1,
    });
  });

  test.each([
    ["a sort by name, ascending", { field: "name", ascending: true }, { field: "name", ascending: true }],
    ["a sort by popular", { field: "popular", ascending: false }, { field: "popular", ascending: false }],
    ["a sort whose direction is not a flag", { field: "bpm", ascending: "yes" }, { field: "bpm", ascending: false }],
    ["a sort by another field", { field: "size", ascending: true }, { field: "recent", ascending: false }],
    ["no sort", undefined, { field: "recent", ascending: false }],
  ])("%s", (_, sort, expected) => {
    expect(readWindowPlace(text({ sort }))?.sort).toEqual(expected);
  });

  test.each([
    ["a query", "kick", "kick"],
    ["a query cut to 200", "q".repeat(201), "q".repeat(200)],
    ["a query that is not text", 5, ""],
  ])("%s", (_, query, expected) => {
    expect(readWindowPlace(text({ query }))?.query).toBe(expected);
  });

  const sound = storedSound("12");
  test.each([
    ["a sound record", sound, sound],
    ["a record with a number id", { ...sound, id: 12 }, null],
    ["a record without a name", { ...sound, name: undefined }, null],
    ["a record whose pack is under another name", { ...sound, packName: undefined, pack: "Midnight Trap" }, null],
    ["a record whose labels are under another name", { ...sound, labels: undefined, tags: ["kick"] }, null],
    ["a record whose id is not a sound id", { ...sound, id: "012" }, null],
    ["a record with fields of the wrong type", { ...sound, bpm: "140", size: null }, { ...sound, bpm: null, size: 0 }],
    ["none", null, null],
  ])("selected and playing: %s", (_, record, expected) => {
    const read = readWindowPlace(text({ selected: record, nowPlaying: record }));
    expect(read?.selected).toEqual(expected);
    expect(read?.nowPlaying).toEqual(expected);
  });

  test("a place written reads back as it was", () => {
    const written = place({
      history: { entries: [entry({ kind: "pack", packId: 3, folder: "Loops" }), entry({ kind: "likes" })], index: 0 },
      query: "dark",
      sort: { field: "bpm", ascending: true },
      selected: storedSound("1"),
      nowPlaying: storedSound("2"),
    });
    expect(readWindowPlace(writeWindowPlace(written))).toEqual(written);
  });
});

describe("the account check", () => {
  test.each([
    ["the same account", "ann@example.com", true],
    ["another account", "bob@example.com", false],
    ["an account differing in case", "Ann@example.com", false],
  ])("%s", (_, email, used) => {
    const read = readWindowPlace(writeWindowPlace(place()));
    expect(placeForAccount(read, email)).toBe(used ? read : null);
  });

  test("no place stays none", () => {
    expect(placeForAccount(null, "ann@example.com")).toBeNull();
  });
});

describe("writing the place", () => {
  let local: LocalDataProgram;
  let clock: TestClock;
  beforeAll(async () => {
    local = await startLocalDataProgram();
  });
  afterAll(() => local.close());
  beforeEach(() => {
    local.saved.length = 0;
    local.uiState = "";
    clock = new TestClock();
  });
  const writesOf = () => local.saved.filter((call) => call.name === "setUiState");

  test.each<[string, number[], number[]]>([
    ["the first change writes at once", [0], [0]],
    ["a change 100 ms after a write waits until 400 ms after it", [0, 100], [0, 400]],
    ["changes before the write runs make one write", [0, 100, 200, 300], [0, 400]],
    ["a change after 400 ms writes at once", [0, 450], [0, 450]],
    ["a change just after a write waits again", [0, 100, 400], [0, 400, 800]],
  ])("%s", async (_, changes, expected) => {
    const writeTimes: number[] = [];
    const start = clock.now();
    const writer = new WindowPlaceWriter((value) => {
      writeTimes.push(clock.now() - start);
      return setUiState(value);
    }, clock);
    changes.forEach((at, n) => {
      clock.advanceTo(start + at);
      writer.set(place({ query: `change ${n}` }));
      clock.advance(0);
    });
    clock.advance(10_000);
    await settle();
    expect(writeTimes).toEqual(expected);
    expect(readWindowPlace(await getUiState())?.query).toBe(`change ${changes.length - 1}`);
  });

  test("the history written is its last fifty entries, the index following its entry", async () => {
    const writer = new WindowPlaceWriter(undefined, clock);
    const entries = range(70).map((packId) => entry({ kind: "pack", packId }));
    writer.set(place({ history: { entries, index: 65 } }));
    clock.advance(0);
    await settle();
    const written = JSON.parse(local.uiState) as { v: number; history: { entries: HistoryEntry[]; index: number } };
    expect(written.v).toBe(1);
    expect(written.history.entries).toEqual(entries.slice(20));
    expect(written.history.index).toBe(45);
    expect(writer.current()?.history.entries).toHaveLength(70);
  });

  test("a place too big to keep is logged", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    try {
      const writer = new WindowPlaceWriter(undefined, clock);
      writer.set(place({ selected: storedSound("1", { name: "n".repeat(1024 * 1024) }) }));
      clock.advance(0);
      await settle();
      expect(writesOf()).toHaveLength(1);
      expect(local.uiState).toBe("");
      expect(warn.mock.calls).toEqual([[placeTooBigMessage]]);
      expect(placeTooBigMessage).toBe("Velmoranth: the window's place was too big to keep");
    } finally {
      warn.mockRestore();
    }
  });

  test("flush writes a pending place at once", async () => {
    const writer = new WindowPlaceWriter(undefined, clock);
    writer.set(place({ query: "first" }));
    clock.advance(0);
    writer.set(place({ query: "second" }));
    writer.flush();
    await settle();
    expect(readWindowPlace(local.uiState)?.query).toBe("second");
    expect(clock.dueTimes()).toEqual([]);
  });
});
