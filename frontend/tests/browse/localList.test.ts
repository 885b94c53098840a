import { describe, expect, test } from "vitest";
import { bpmBound, filterSounds, localList, samplesQuery, sortSounds } from "../../src/browse/localList";
import { naturalCompare } from "../../src/browse/naturalOrder";
import { repairFilters } from "../../src/stored/windowPlace";
import type { Filters, LocalListKind, SamplesQuery, Sort, Sound } from "../../src/types";
import { soundIds, storedSound } from "../stored/fixtures";

const filters = (fields: Partial<Filters> = {}): Filters => ({ ...repairFilters(undefined), ...fields });
const sort = (field: Sort["field"], ascending = false): Sort => ({ field, ascending });

// id, name, loop, bpm, key, category, pack, labels, duration
const sounds: Sound[] = [
  storedSound("11", { name: "Kick 10", loop: false, bpm: null, key: null, category: "Drums / Kicks", packId: 7, packName: "Midnight Trap", labels: ["kick", "punchy"], duration: 0.4 }),
  storedSound("3", { name: "kick 2", loop: false, bpm: 140, key: "C", category: "Drums / Kicks / Sub", packId: 7, packName: "Midnight Trap", labels: ["kick"], duration: 0.6 }),
  storedSound("250", { name: "Dark Keys Loop", loop: true, bpm: 90, key: "Am", category: "Keys", packId: 9, packName: "Velvet Chords", labels: ["chords", "dark"], duration: 10.7 }),
  storedSound("42", { name: "Bright Keys Loop", loop: true, bpm: 120, key: "G", category: "Keys / Rhodes", packId: 9, packName: "Velvet Chords", labels: ["chords"], duration: 8 }),
  storedSound("1000", { name: "Tabla Ge", loop: false, bpm: null, key: "Db", category: "Percussion / Tabla", packId: 12, packName: "Raga Roots", labels: ["tabla"], duration: 1.2 }),
  storedSound("7", { name: "Sitar Em Phrase", loop: true, bpm: 100, key: "Em", category: "Melodic / Sitar", packId: 12, packName: "Raga Roots", labels: ["sitar", "indian"], duration: 4 }),
];

describe("the local filter", () => {
  test.each<[string, string, Partial<Filters>, string[]]>([
    ["nothing set", "", {}, ["11", "3", "250", "42", "1000", "7"]],
    ["a word of the name", "kick", {}, ["11", "3"]],
    ["every word must occur", "keys dark", {}, ["250"]],
    ["words in any field: pack and label", "raga indian", {}, ["7"]],
    ["capitals in the query", "  VELVET  ", {}, ["250", "42"]],
    ["a word of the key", "em", {}, ["7"]],
    ["a part of a word", "chor", {}, ["250", "42"]],
    ["exclude", "", { exclude: "kick tabla" }, ["250", "42", "7"]],
    ["query and exclude", "keys", { exclude: "Dark" }, ["42"]],
    ["loops", "", { type: "loop" }, ["250", "42", "7"]],
    ["one-shots", "", { type: "oneshot" }, ["11", "3", "1000"]],
    ["a key", "", { key: "Am" }, ["250"]],
    ["a key with its compatible keys", "", { key: "Am", compatible: "1" }, ["3", "250", "7"]],
    ["a flat on the sound reads as its sharp", "", { key: "C#" }, ["1000"]],
    ["a flat as the filter", "", { key: "Db" }, ["1000"]],
    ["a key text that is no key filters nothing", "", { key: "H" }, ["11", "3", "250", "42", "1000", "7"]],
    ["a tag", "", { tag: "chords" }, ["250", "42"]],
    ["a tag is a whole label", "", { tag: "chord" }, []],
    ["a BPM floor drops sounds without BPM", "", { bpmMin: "100" }, ["3", "42", "7"]],
    ["a BPM ceiling drops sounds without BPM", "", { bpmMax: "100" }, ["250", "7"]],
    ["a BPM range", "", { bpmMin: "95", bpmMax: "130" }, ["42", "7"]],
    ["a BPM bound that is no whole number counts not", "", { bpmMin: "95.5", bpmMax: "abc" }, ["11", "3", "250", "42", "1000", "7"]],
    ["a BPM bound out of range counts not", "", { bpmMin: "0", bpmMax: "1000" }, ["11", "3", "250", "42", "1000", "7"]],
    ["a category and everything below it", "", { category: "Drums / Kicks" }, ["11", "3"]],
    ["a category below", "", { category: "Drums / Kicks / Sub" }, ["3"]],
    ["a category is a path, not a prefix of a word", "", { category: "Key" }, []],
    ["a top category", "", { category: "Keys" }, ["250", "42"]],
    ["a pack", "", { packId: "12" }, ["1000", "7"]],
    ["everything at once", "loop", { type: "loop", key: "C", compatible: "1", bpmMin: "80", packId: "9", exclude: "bright" }, ["250"]],
  ])("%s", (_, query, set, expected) => {
    expect(soundIds(filterSounds(sounds, query, filters(set)))).toEqual(expected);
  });
});

describe("BPM bounds", () => {
  test.each<[string, number | null]>([
    ["1", 1], ["999", 999], [" 120 ", 120], ["0120", 120],
    ["", null], ["0", null], ["1000", null], ["-5", null], ["12.5", null], ["1e2", null], ["+90", null], ["90 bpm", null],
  ])("%j -> %j", (text, expected) => {
    expect(bpmBound(text)).toBe(expected);
  });
});

describe("the sort", () => {
  test.each<[string, Sort, LocalListKind, string[]]>([
    ["recent: newest id first", sort("recent"), "likes", ["1000", "250", "42", "11", "7", "3"]],
    ["recent ascending by number, not text", sort("recent", true), "downloaded", ["3", "7", "11", "42", "250", "1000"]],
    ["name in natural order, capitals ignored", sort("name", true), "likes", ["42", "250", "3", "11", "7", "1000"]],
    ["name descending", sort("name"), "collection", ["1000", "7", "11", "3", "250", "42"]],
    ["bpm ascending, none last", sort("bpm", true), "likes", ["250", "7", "42", "3", "11", "1000"]],
    ["bpm descending, none still last", sort("bpm"), "likes", ["3", "42", "7", "250", "11", "1000"]],
    ["key ascending, none last", sort("key", true), "offline", ["250", "3", "1000", "7", "42", "11"]],
    ["key descending, none still last", sort("key"), "offline", ["42", "7", "1000", "3", "250", "11"]],
    ["duration", sort("duration", true), "likes", ["11", "3", "1000", "7", "42", "250"]],
    ["popular keeps the list's order", sort("popular"), "likes", ["11", "3", "250", "42", "1000", "7"]],
    ["a pack keeps its order while recent", sort("recent"), "pack", ["11", "3", "250", "42", "1000", "7"]],
    ["for-you keeps its order while recent", sort("recent", true), "foryou", ["11", "3", "250", "42", "1000", "7"]],
    ["recently played keeps its order while recent", sort("recent"), "recent", ["11", "3", "250", "42", "1000", "7"]],
    ["a pack sorts by another field", sort("bpm", true), "pack", ["250", "7", "42", "3", "11", "1000"]],
  ])("%s", (_, by, list, expected) => {
    expect(soundIds(sortSounds(sounds, by, list))).toEqual(expected);
  });

  test("the list handed in stays as it was", () => {
    const before = soundIds(sounds);
    localList(sounds, "loop", filters({ type: "loop" }), sort("name", true), "likes");
    expect(soundIds(sounds)).toEqual(before);
  });

  test("equal values keep the list's order", () => {
    const same = ["5", "9", "2"].map((id) => storedSound(id, { bpm: 120, name: "Same" }));
    expect(soundIds(sortSounds(same, sort("bpm"), "likes"))).toEqual(["5", "9", "2"]);
    expect(soundIds(sortSounds(same, sort("name", true), "likes"))).toEqual(["5", "9", "2"]);
  });
});

describe("natural order", () => {
  test.each<[string, string, number]>([
    ["Kick 2", "Kick 10", -1],
    ["kick 2", "Kick 10", -1],
    ["KICK", "kick", 0],
    ["Snare", "kick", 1],
    ["Loop 007", "Loop 7", 0],
    ["Loop 007", "Loop 8", -1],
    ["Take 99999999999999999999", "Take 100000000000000000000", -1],
    ["a", "a1", -1],
    ["a1b2", "a1b10", -1],
    ["1 Kick", "Kick", -1],
    ["", "a", -1],
  ])("%j vs %j", (a, b, sign) => {
    expect(Math.sign(naturalCompare(a, b)) || 0).toBe(sign);
    expect(Math.sign(naturalCompare(b, a)) || 0).toBe(-sign || 0);
  });
});

describe("the sounds view asks the server", () => {
  const base = { q: "", exclude: "", type: undefined, key: undefined, keys: undefined, tag: "", bpmMin: undefined, bpmMax: undefined,
    category: "", packId: "", sort: "recent", dir: "desc", offset: 0, limit: 100 };
  test.each<[string, string, Partial<Filters>, Sort, number, Partial<SamplesQuery>]>([
    ["nothing set", "", {}, sort("recent"), 0, {}],
    ["the query trimmed", "  dark keys ", {}, sort("recent"), 100, { q: "dark keys", offset: 100 }],
    ["a type", "", { type: "oneshot" }, sort("name", true), 0, { type: "oneshot", sort: "name", dir: "asc" }],
    ["one key", "", { key: "F#m" }, sort("bpm"), 0, { key: "F#m", sort: "bpm" }],
    ["a flat key goes as its sharp", "", { key: "Bb" }, sort("recent"), 0, { key: "A#" }],
    ["compatible keys joined", "", { key: "Am", compatible: "1" }, sort("recent"), 0, { keys: "Am,C,Dm,Em" }],
    ["compatible without a key", "", { compatible: "1" }, sort("recent"), 0, {}],
    ["BPM bounds that count", "", { bpmMin: " 090", bpmMax: "140" }, sort("recent"), 0, { bpmMin: "90", bpmMax: "140" }],
    ["BPM bounds that do not", "", { bpmMin: "0", bpmMax: "12.5" }, sort("recent"), 0, {}],
    ["the other filters", "", { exclude: " loop ", tag: "808", category: "Bass / 808", packId: "7" }, sort("popular"), 0,
      { exclude: "loop", tag: "808", category: "Bass / 808", packId: "7", sort: "popular" }],
  ])("%s", (_, query, set, by, offset, expected) => {
    expect(samplesQuery(query, filters(set), by, offset)).toEqual({ ...base, ...expected });
  });
});
