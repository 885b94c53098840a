import { describe, expect, test } from "vitest";
import {
  defaultPrefs,
  defaultUserData,
  repairCollections,
  repairDismissed,
  repairJobs,
  repairKits,
  repairPlayPrefs,
  repairPrefs,
  repairProducts,
  repairSearches,
  repairUserData,
} from "../../src/stored/userData";
import { range, soundIds, storedSound } from "./fixtures";

const record = (fields: Record<string, unknown>) => repairUserData({ version: 2, ...fields });

describe("an account record", () => {
  test.each([
    ["no version", { likes: [storedSound("1")] }],
    ["version 1", { version: 1, likes: [storedSound("1")] }],
    ["version as text", { version: "2", likes: [storedSound("1")] }],
    ["an array", [storedSound("1")]],
    ["null", null],
  ])("%s gives the defaults", (_, value) => {
    expect(repairUserData(value)).toEqual(defaultUserData());
  });

  test("an empty version 2 record gives the defaults", () => {
    expect(record({})).toEqual(defaultUserData());
  });

  test("a whole record survives repair unchanged", () => {
    const data = {
      ...defaultUserData(),
      likes: [storedSound("1")],
      collections: [{ id: "c1", name: "Dark", samples: [storedSound("2")] }],
      products: { "12": "1.2.0" },
      dismissed: [-1, 4],
      recent: [storedSound("3")],
      searches: [{ id: "s1", name: "Kicks", query: "kick", filters: { type: "oneshot" } }],
      library: [storedSound("4", { peaks: "" })],
      jobs: [{ id: "j1", kind: "sounds" as const, label: "2 chosen sounds", ids: ["4", "5"], total: 2, status: "done" as const, createdAt: 5 }],
      kits: [{ id: "current-kit", name: "Current kit", pads: [storedSound("5"), ...Array(15).fill(null)] }],
      seenAt: 1_700_000_000_000,
    };
    expect(repairUserData({ version: 2, ...data })).toEqual(data);
  });
});

describe("sound lists", () => {
  test("likes drop records that are not sounds and later duplicates", () => {
    const likes = [storedSound("1"), { id: "01" }, "7", storedSound("2"), storedSound("1", { name: "again" }), null];
    expect(record({ likes }).likes).toEqual([storedSound("1"), storedSound("2")]);
  });

  test.each([
    ["recent keeps the newest 100 (the first)", "recent", 150, range(100).map(String)],
    ["library keeps the last 60,000", "library", 60_005, range(60_000, 6).map(String)],
  ])("%s", (_, field, count, ids) => {
    const sounds = range(count).map((n) => ({ id: String(n), name: "x", packName: "p", labels: [], peaks: "AAEC" }));
    const repaired = record({ [field]: sounds });
    expect(soundIds(repaired[field as "recent" | "library"])).toEqual(ids);
  });

  test("library records lose their waveform", () => {
    expect(record({ library: [storedSound("9")] }).library).toEqual([storedSound("9", { peaks: "" })]);
  });

  test.each([["likes"], ["recent"], ["library"]])("%s that is not a list is empty", (field) => {
    expect(record({ [field]: { id: "1" } })[field as "likes"]).toEqual([]);
  });
});

describe("prefs", () => {
  test.each([
    ["not an object", "light", defaultPrefs()],
    ["theme light", { theme: "light" }, { ...defaultPrefs(), theme: "light" }],
    ["theme unknown", { theme: "blue" }, defaultPrefs()],
    ["scale at the low end", { scale: 0.8 }, { ...defaultPrefs(), scale: 0.8 }],
    ["scale at the high end", { scale: 1.4 }, { ...defaultPrefs(), scale: 1.4 }],
    ["scale below the range takes the default", { scale: 0.79 }, defaultPrefs()],
    ["scale above the range takes the default", { scale: 1.5 }, defaultPrefs()],
    ["scale as text", { scale: "1.2" }, defaultPrefs()],
    ["autoplay", { autoplay: true }, { ...defaultPrefs(), autoplay: true }],
    ["autoplay as a number", { autoplay: 1 }, defaultPrefs()],
    ["pack view categories", { packView: "categories" }, { ...defaultPrefs(), packView: "categories" }],
    ["pack view unknown", { packView: "grid" }, defaultPrefs()],
    ["auto download off", { autoDownload: false }, { ...defaultPrefs(), autoDownload: false }],
    ["auto download other than false", { autoDownload: 0 }, defaultPrefs()],
  ])("%s", (_, prefs, expected) => {
    expect(repairPrefs(prefs)).toEqual(expected);
  });

  const play = repairPlayPrefs(undefined);
  test.each([
    ["flags", { sync: true, matchKey: true, loop: true }, { ...play, sync: true, matchKey: true, loop: true }],
    ["flags of the wrong type", { sync: "yes", matchKey: 1, loop: null }, play],
    ["bpm rounded", { bpm: 128.4 }, { ...play, bpm: 128 }],
    ["bpm 40", { bpm: 40 }, { ...play, bpm: 40 }],
    ["bpm 300", { bpm: 300 }, { ...play, bpm: 300 }],
    ["bpm rounded into the range", { bpm: 39.5 }, { ...play, bpm: 40 }],
    ["bpm below", { bpm: 39 }, play],
    ["bpm above", { bpm: 301 }, play],
    ["bpm as text", { bpm: "128" }, play],
    ["key C", { key: "C" }, { ...play, key: "C" }],
    ["key F#m", { key: "F#m" }, { ...play, key: "F#m" }],
    ["key Gm", { key: "Gm" }, { ...play, key: "Gm" }],
    ["key H", { key: "H" }, play],
    ["key lower case", { key: "c#" }, play],
    ["key flat", { key: "Bb" }, play],
    ["key with more", { key: "C#m7" }, play],
    ["pitch rounded", { pitch: -3.6 }, { ...play, pitch: -4 }],
    ["pitch -12", { pitch: -12 }, { ...play, pitch: -12 }],
    ["pitch 12", { pitch: 12 }, { ...play, pitch: 12 }],
    ["pitch 13", { pitch: 13 }, play],
    ["pitch as text", { pitch: "2" }, play],
  ])("play: %s", (_, value, expected) => {
    expect(repairPrefs({ play: value }).play).toEqual(expected);
  });

  test("the defaults", () => {
    expect(defaultPrefs()).toEqual({
      theme: "dark", scale: 1, autoplay: false,
      play: { sync: false, bpm: 120, key: "", matchKey: false, pitch: 0, loop: false },
      packView: "folders", autoDownload: true,
    });
  });
});

describe("collections, searches and products", () => {
  test("a collection keeps its id, its name cut to 80 and its sounds", () => {
    const collections = [
      { id: "c1", name: "n".repeat(90), samples: [storedSound("1"), { id: "x" }] },
      { id: "c2", name: 5, samples: "none" },
      { name: "no id", samples: [] },
      { id: 3, name: "number id" },
      "c4",
    ];
    expect(repairCollections(collections)).toEqual([
      { id: "c1", name: "n".repeat(80), samples: [storedSound("1")] },
      { id: "c2", name: "", samples: [] },
    ]);
  });

  test("a search keeps its texts cut and only the texts among its filters", () => {
    const searches = [{ id: "s1", name: "a".repeat(81), query: "q".repeat(101), filters: { key: "k".repeat(201), bpmMin: 90, type: "loop" } }];
    expect(repairSearches(searches)).toEqual([
      { id: "s1", name: "a".repeat(80), query: "q".repeat(100), filters: { key: "k".repeat(200), type: "loop" } },
    ]);
  });

  test("at most 40 searches are kept", () => {
    const searches = range(45).map((n) => ({ id: `s${n}`, name: "", query: "", filters: {} }));
    expect(repairSearches(searches).map((search) => search.id)).toEqual(range(40).map((n) => `s${n}`));
  });

  test("a search with filters that are not an object keeps none", () => {
    expect(repairSearches([{ id: "s", filters: ["loop"] }])[0]?.filters).toEqual({});
  });

  test.each([
    ["one to ten digits", { "1": "1.0", "1234567890": "2.0" }, { "1": "1.0", "1234567890": "2.0" }],
    ["eleven digits or other keys", { "12345678901": "1.0", abc: "1.0", "-1": "1.0", "": "1.0" }, {}],
    ["a version that is not text", { "5": 2 }, {}],
    ["a version cut to 40", { "5": "v".repeat(41) }, { "5": "v".repeat(40) }],
    ["not an object", ["1.0"], {}],
  ])("products: %s", (_, value, expected) => {
    expect(repairProducts(value)).toEqual(expected);
  });

  test("dismissed keeps integers only, the last 200", () => {
    expect(repairDismissed([-1, 2.5, "3", 4, null, 1e300])).toEqual([-1, 4]);
    expect(repairDismissed(range(250))).toEqual(range(200, 51));
  });
});

describe("jobs", () => {
  const job = (fields: Record<string, unknown>) =>
    repairJobs([{ id: "j", kind: "sounds", label: "l", ids: [], total: 0, status: "done", createdAt: 1, ...fields }])[0];

  test.each([
    ["running reads back as paused", { status: "running" }, { status: "paused" }],
    ["paused stays paused", { status: "paused" }, { status: "paused" }],
    ["done stays done", { status: "done" }, { status: "done" }],
    ["an unknown status is paused", { status: 3 }, { status: "paused" }],
    ["the label cut to 120", { label: "l".repeat(130) }, { label: "l".repeat(120) }],
    ["a total below 0", { total: -5 }, { total: 0 }],
    ["a total above 10,000,000", { total: 10_000_001 }, { total: 10_000_000 }],
    ["a total as text", { total: "5" }, { total: 0 }],
    ["valid sound ids only", { ids: ["1", "01", "0", "1234567890123", 7, "x", "42"] }, { ids: ["1", "7", "42"] }],
    ["a sync job keeps no ids", { kind: "sync", ids: ["1", "2"] }, { kind: "sync", ids: [] }],
    ["createdAt not a number", { createdAt: "today" }, { createdAt: 0 }],
  ])("%s", (_, fields, expected) => {
    expect(job(fields)).toMatchObject(expected);
  });

  test("at most 100,000 ids", () => {
    expect(job({ ids: range(100_010).map(String) })?.ids).toHaveLength(100_000);
  });

  test.each([
    ["an unknown kind", { kind: "midi" }],
    ["no id", { id: undefined }],
  ])("a job with %s is dropped", (_, fields) => {
    expect(job(fields)).toBeUndefined();
  });

  test("the last 20 jobs are kept", () => {
    const jobs = range(25).map((n) => ({ id: `j${n}`, kind: "sync", status: "running" }));
    expect(repairJobs(jobs).map((kept) => kept.id)).toEqual(range(20, 6).map((n) => `j${n}`));
  });
});

describe("kits", () => {
  test.each([
    ["fewer than sixteen pads are padded with null", [storedSound("1"), null, storedSound("3")], [storedSound("1"), null, storedSound("3"), ...Array(13).fill(null)]],
    ["more than sixteen are cut", range(20).map((n) => storedSound(String(n))), range(16).map((n) => storedSound(String(n)))],
    ["entries that are not sounds are null", [{ id: "x" }, 5, storedSound("2")], [null, null, storedSound("2"), ...Array(13).fill(null)]],
    ["pads that are not a list are all null", "pads", Array(16).fill(null)],
  ])("%s", (_, pads, expected) => {
    expect(repairKits([{ id: "current-kit", name: "Current kit", pads }])[0]?.pads).toEqual(expected);
  });

  test("names are cut to 80, at most 30 kits are kept, kits without an id are dropped", () => {
    const kits = [{ name: "no id" }, ...range(35).map((n) => ({ id: `k${n}`, name: "k".repeat(85), pads: [] }))];
    const repaired = repairKits(kits);
    expect(repaired.map((kit) => kit.id)).toEqual(range(30).map((n) => `k${n}`));
    expect(repaired[0]?.name).toBe("k".repeat(80));
  });
});

describe("seenAt", () => {
  test.each([
    [1_700_000_000_000, 1_700_000_000_000],
    [-5, 0],
    ["1700000000000", 0],
    [undefined, 0],
  ])("%s reads as %s", (seenAt, expected) => {
    expect(record({ seenAt }).seenAt).toBe(expected);
  });
});
