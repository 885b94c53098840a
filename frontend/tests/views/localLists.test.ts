// The lists the page holds itself: what each starts from, what it says when empty, and what the
// query, the filters and the sort make of it.
import { describe, expect, test } from "vitest";
import { viewToOpen } from "../../src/browse/history";
import { defaultUserData } from "../../src/stored/userData";
import { repairFilters } from "../../src/stored/windowPlace";
import type { Filters, Sort, UserData } from "../../src/types";
import { didYouMeanText } from "../../src/views/sounds/listTexts";
import { forYouSource, librarySource, shownList, type LibraryView } from "../../src/views/sounds/localLists";
import { soundIds, storedSound } from "../stored/fixtures";

const filters = (fields: Partial<Filters> = {}): Filters => ({ ...repairFilters(undefined), ...fields });
const recentFirst: Sort = { field: "recent", ascending: false };
const byName: Sort = { field: "name", ascending: true };

const kick = storedSound("5", { name: "Kick 10", loop: false, bpm: null, key: null });
const keys = storedSound("12", { name: "Dark Keys", loop: true, bpm: 90, key: "Am" });
const sitar = storedSound("3", { name: "Sitar Phrase", loop: true, bpm: 100, key: "Em" });
const tabla = storedSound("40", { name: "Tabla Ge", loop: false, bpm: null, key: "C#" });

const data: UserData = {
  ...defaultUserData(),
  likes: [kick, keys, sitar],
  // Newest first, as playing keeps it.
  recent: [sitar, kick, keys],
  library: [kick, keys, sitar, tabla],
  collections: [
    { id: "c1", name: "Intro ideas", samples: [keys, kick] },
    { id: "c2", name: "Empty one", samples: [] },
  ],
};
const empty = defaultUserData();
const onComputer = new Set(["12", "40", "999"]);

const like = "Sounds you like show up here. Click the ♡ on any sound.";
const played = "Sounds you play show up here.";
const downloadedText = "Sounds you download show up here — and work without internet.";
const emptyCollection = "This collection is empty. Add sounds from the ⋮ menu.";
const noMatch = "No sounds match these filters.";

describe("the library's lists", () => {
  test.each<[string, LibraryView, UserData, string, Filters, Sort, string[], string]>([
    ["likes, newest id first", { kind: "likes" }, data, "", filters(), recentFirst, ["12", "5", "3"], like],
    ["likes by name", { kind: "likes" }, data, "", filters(), byName, ["12", "5", "3"], like],
    ["no likes", { kind: "likes" }, empty, "", filters(), recentFirst, [], like],
    ["recently played keeps its listening order", { kind: "recent" }, data, "", filters(), recentFirst, ["3", "5", "12"], played],
    ["recently played by name", { kind: "recent" }, data, "", filters(), byName, ["12", "5", "3"], played],
    ["nothing played", { kind: "recent" }, empty, "", filters(), recentFirst, [], played],
    ["downloaded: the library's sounds still on this computer", { kind: "downloaded" }, data, "", filters(), recentFirst, ["40", "12"], downloadedText],
    ["downloaded with a library but none on this computer", { kind: "downloaded" }, { ...data, library: [kick, sitar] }, "", filters(), recentFirst, [], downloadedText],
    ["a collection", { kind: "collection", id: "c1" }, data, "", filters(), byName, ["12", "5"], emptyCollection],
    ["an empty collection", { kind: "collection", id: "c2" }, data, "", filters(), byName, [], emptyCollection],
    ["filters that leave nothing of a list", { kind: "likes" }, data, "", filters({ key: "F" }), recentFirst, [], noMatch],
    ["a query that leaves nothing", { kind: "recent" }, data, "tabla", filters(), recentFirst, [], noMatch],
    ["a query on a list", { kind: "likes" }, data, "  KEYS ", filters(), recentFirst, ["12"], like],
    ["loops with a compatible key", { kind: "downloaded" }, { ...data, library: [keys, sitar, tabla] }, "", filters({ key: "C", compatible: "1", type: "loop" }), recentFirst, ["12"], downloadedText],
    ["a BPM range drops sounds without BPM", { kind: "likes" }, data, "", filters({ bpmMin: "95" }), recentFirst, ["3"], like],
    ["an invalid BPM bound is ignored", { kind: "likes" }, data, "", filters({ bpmMin: "abc", bpmMax: "1000" }), recentFirst, ["12", "5", "3"], like],
  ])("%s", (_name, view, userData, query, chosen, sort, ids, emptyText) => {
    const source = librarySource(view, userData, onComputer)!;
    const shown = shownList(source, query, chosen, sort);
    expect(soundIds(shown.sounds)).toEqual(ids);
    if (ids.length === 0) expect(shown.emptyText).toBe(emptyText);
  });

  test("a collection that is gone has no list, and opening it opens the sounds view", () => {
    const view: LibraryView = { kind: "collection", id: "gone" };
    expect(librarySource(view, data, onComputer)).toBeNull();
    expect(viewToOpen(view, { collections: data.collections })).toEqual({ kind: "sounds" });
    expect(librarySource({ kind: "collection", id: "c1" }, data, onComputer)).not.toBeNull();
  });
});

describe("for you", () => {
  test.each([
    ["while the suggestions are on their way", null, "", [], "Finding sounds for you…"],
    ["no suggestions", [], "", [], "Download a few sounds and we'll suggest more like them."],
    ["suggestions keep the server's order", [sitar, tabla, keys], "", ["3", "40", "12"], ""],
    ["suggestions a query leaves nothing of", [sitar, tabla], "piano", [], noMatch],
  ] as const)("%s", (_name, sounds, query, ids, emptyText) => {
    const shown = shownList(forYouSource(sounds), query, filters(), recentFirst);
    expect(soundIds(shown.sounds)).toEqual(ids);
    if (ids.length === 0) expect(shown.emptyText).toBe(emptyText);
  });
});

test("the line over a corrected search", () => {
  expect(didYouMeanText("velvet chords", "velvt chrds")).toBe("Showing results for velvet chords — nothing matched “velvt chrds”.");
});
