import { describe, expect, test } from "vitest";
import { compatibleKeys, KEY_NAMES, keyDistance, normalKey, transposeKey } from "../../src/browse/keys";

test("the 24 key names, sharps only", () => {
  expect(KEY_NAMES).toEqual([
    "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B",
    "Cm", "C#m", "Dm", "D#m", "Em", "Fm", "F#m", "Gm", "G#m", "Am", "A#m", "Bm",
  ]);
});

describe("parsing a key text", () => {
  test.each<[string | null, string | null]>([
    ["C", "C"],
    ["F#m", "F#m"],
    ["Am", "Am"],
    ["Db", "C#"],
    ["Ebm", "D#m"],
    ["Gb", "F#"],
    ["Abm", "G#m"],
    ["Bb", "A#"],
    [" Em ", "Em"],
    ["Cb", "B"],
    ["E#", "F"],
    ["B#m", "Cm"],
    ["Fb", "E"],
    ["", null],
    [null, null],
    ["H", null],
    ["am", null],
    ["C#b", null],
    ["Cmaj", null],
    ["C minor", null],
    ["C##", null],
    ["Cm7", null],
  ])("%j reads as %j", (text, expected) => {
    expect(normalKey(text)).toBe(expected);
  });
});

describe("compatible keys", () => {
  test.each([
    ["C", ["C", "Am", "F", "G"]],
    ["Am", ["Am", "C", "Dm", "Em"]],
    ["F#m", ["F#m", "A", "Bm", "C#m"]],
    ["B", ["B", "G#m", "E", "F#"]],
    ["A#", ["A#", "Gm", "D#", "F"]],
    ["Bb", ["A#", "Gm", "D#", "F"]],
    ["Bm", ["Bm", "D", "Em", "F#m"]],
    ["", []],
    ["X", []],
  ])("%s -> %j", (key, expected) => {
    expect(compatibleKeys(key)).toEqual(expected);
  });
});

describe("key distance from the sound's key to the wanted one", () => {
  test.each([
    ["C", "C", 0],
    ["C", "D", 2],
    ["C", "F#", 6],
    ["C", "G", -5],
    ["C", "B", -1],
    ["B", "C", 1],
    ["Am", "C", 0],
    ["C", "Am", 0],
    ["Am", "Em", -5],
    ["Dm", "A", 4],
    ["F#m", "Gm", 1],
    ["E", "Dbm", 0],
    ["G#", "D", 6],
    ["C", "", 0],
    ["", "C", 0],
    ["Cmaj", "D", 0],
  ])("%s -> %s is %i", (from, to, expected) => {
    expect(keyDistance(from, to)).toBe(expected);
  });
});

describe("transposing a key name", () => {
  test.each<[string | null, number, string | null]>([
    ["C", 2, "D"],
    ["C", -1, "B"],
    ["Am", 3, "Cm"],
    ["F#m", -5, "C#m"],
    ["Bb", 1, "B"],
    ["G", 24, "G"],
    ["E", -13, "D#"],
    ["C", 0, "C"],
    [null, 2, null],
    ["Cmaj", 2, null],
  ])("%j by %i -> %j", (key, semitones, expected) => {
    expect(transposeKey(key, semitones)).toBe(expected);
  });
});
