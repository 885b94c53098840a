import { describe, expect, test } from "vitest";
import type { UserData } from "../../src/types";
import {
  defaultPrefs,
  defaultUserData,
  mergeUserData,
  readUserDataFile,
  writeUserDataFile,
} from "../../src/stored/userData";
import { range, soundIds, storedSound } from "./fixtures";

const withLikes = (...ids: string[]): UserData => ({ ...defaultUserData(), likes: ids.map((id) => storedSound(id)) });
const recordOf = (data: UserData) => ({ version: 2, ...data });
const fileOf = (accounts: Record<string, unknown>, last = "") => JSON.stringify({ version: 3, last, accounts });
const accountsIn = (text: string) => (JSON.parse(text) as { accounts: Record<string, unknown> }).accounts;

describe("reading the file", () => {
  test.each([
    ["no data", null],
    ["an empty text", ""],
    ["a number", "5"],
    ["an array", "[1,2]"],
    ["null", "null"],
  ])("%s gives the defaults for the signed-in account", (_, text) => {
    expect(readUserDataFile(text, "ann@example.com")).toEqual({
      data: defaultUserData(), others: [], owner: "ann@example.com",
    });
  });

  test("a text that does not parse raises the damaged-file message with the parser's words", () => {
    let message = "";
    try {
      readUserDataFile('{"version": 3,', "ann@example.com");
    } catch (error) {
      message = (error as Error).message;
    }
    let parserMessage = "";
    try {
      JSON.parse('{"version": 3,');
    } catch (error) {
      parserMessage = (error as Error).message;
    }
    expect(message).toBe(`Your likes and collections file is damaged: ${parserMessage}`);
  });

  test.each([
    ["a version 2 record", recordOf(withLikes("1")), withLikes("1")],
    ["with accounts but not version 3", { ...recordOf(withLikes("1")), accounts: {} }, withLikes("1")],
    ["version 3 without an accounts object, read as a record of version 3", { ...recordOf(withLikes("1")), version: 3, accounts: [] }, defaultUserData()],
  ])("a file of the earlier single-record form (%s) is the signed-in account's record", (_, single, data) => {
    const read = readUserDataFile(JSON.stringify(single), "ann@example.com");
    expect(read).toEqual({ data, others: [], owner: "ann@example.com" });
  });

  test("the earlier form is written back in the current form under the account", () => {
    const read = readUserDataFile(JSON.stringify(recordOf(withLikes("1"))), "ann@example.com");
    const written = JSON.parse(writeUserDataFile(read.owner, read.others, { ...read.data, seenAt: 9 }));
    expect(written).toEqual({
      version: 3, last: "ann@example.com",
      accounts: { "ann@example.com": recordOf({ ...withLikes("1"), seenAt: 9 }) },
    });
  });

  test("the signed-in account's record is taken out and the others are held unchanged", () => {
    const bob = { version: 2, likes: [{ id: "bad" }], extra: "kept as it was" };
    const text = fileOf({ "bob@example.com": bob, "ann@example.com": recordOf(withLikes("1")) }, "bob@example.com");
    expect(readUserDataFile(text, "ann@example.com")).toEqual({
      data: withLikes("1"), others: [["bob@example.com", bob]], owner: "ann@example.com",
    });
  });

  test("without a signed-in account the account that wrote last is read", () => {
    const text = fileOf({ "bob@example.com": recordOf(withLikes("2")), "ann@example.com": recordOf(withLikes("1")) }, "bob@example.com");
    const read = readUserDataFile(text, "");
    expect(read.owner).toBe("bob@example.com");
    expect(read.data).toEqual(withLikes("2"));
  });

  test('the record kept before any sign-in ("") goes to the first account that signs in', () => {
    const text = fileOf({ "": recordOf(withLikes("3")), "bob@example.com": recordOf(withLikes("2")) });
    const read = readUserDataFile(text, "ann@example.com");
    expect(read.data).toEqual(withLikes("3"));
    expect(read.others.map(([key]) => key)).toEqual(["bob@example.com"]);
  });

  test('the "" record is left alone when the account has its own', () => {
    const text = fileOf({ "": recordOf(withLikes("3")), "ann@example.com": recordOf(withLikes("1")) });
    const read = readUserDataFile(text, "ann@example.com");
    expect(read.data).toEqual(withLikes("1"));
    expect(read.others.map(([key]) => key)).toEqual([""]);
  });

  test("a new account starts from the defaults", () => {
    const read = readUserDataFile(fileOf({ "bob@example.com": recordOf(withLikes("2")) }), "ann@example.com");
    expect(read.data).toEqual(defaultUserData());
    expect(read.others).toHaveLength(1);
  });

  test("a record of another version gives the defaults", () => {
    const read = readUserDataFile(fileOf({ "ann@example.com": { ...recordOf(withLikes("1")), version: 1 } }), "ann@example.com");
    expect(read.data).toEqual(defaultUserData());
  });

  test("an owner key such as __proto__ stays an ordinary key", () => {
    const text = '{"version":3,"last":"","accounts":{"__proto__":{"version":2,"seenAt":5},"ann@example.com":{"version":2}}}';
    const read = readUserDataFile(text, "ann@example.com");
    const written = accountsIn(writeUserDataFile(read.owner, read.others, read.data));
    expect(Object.keys(written)).toEqual(["__proto__", "ann@example.com"]);
  });
});

describe("two accounts and more in one file", () => {
  // Signs in as `owner`, changes one thing, saves; gives the new file.
  const session = (text: string | null, owner: string, like: string) => {
    const read = readUserDataFile(text, owner);
    return writeUserDataFile(read.owner, read.others, { ...read.data, likes: [...read.data.likes, storedSound(like)] });
  };

  test("accounts signing in one after the other keep separate records", () => {
    let text = session(null, "ann@example.com", "1");
    text = session(text, "bob@example.com", "2");
    text = session(text, "ann@example.com", "3");
    expect(soundIds(readUserDataFile(text, "ann@example.com").data.likes)).toEqual(["1", "3"]);
    expect(soundIds(readUserDataFile(text, "bob@example.com").data.likes)).toEqual(["2"]);
    expect(JSON.parse(text).last).toBe("ann@example.com");
  });

  test("ten other records are kept; one more pushes out the one that signed in longest ago", () => {
    let text: string | null = null;
    for (const n of range(11)) text = session(text, `user${n}@example.com`, String(n));
    expect(Object.keys(accountsIn(text!))).toEqual(range(11).map((n) => `user${n}@example.com`));
    text = session(text, "user12@example.com", "12");
    expect(Object.keys(accountsIn(text))).toEqual(range(11, 2).map((n) => `user${n}@example.com`));
    // The account that signs in again moves to the end and is the last to go.
    text = session(text, "user2@example.com", "99");
    text = session(text, "user13@example.com", "13");
    const keys = Object.keys(accountsIn(text));
    expect(keys).toHaveLength(11);
    expect(keys).not.toContain("user3@example.com");
    expect(keys).toContain("user2@example.com");
  });

  test("the written record is version 2 with every field", () => {
    const data = withLikes("1");
    expect(accountsIn(writeUserDataFile("ann@example.com", [], data))["ann@example.com"]).toEqual({ version: 2, ...data });
  });
});

describe("merging what the user changed before the read finished", () => {
  const sound = (id: string) => storedSound(id);
  const job = (id: string) => ({ id, kind: "sync" as const, label: "", ids: [], total: 0, status: "paused" as const, createdAt: 0 });
  const kit = (id: string) => ({ id, name: id, pads: Array(16).fill(null) });
  const collection = (id: string) => ({ id, name: id, samples: [] });
  const search = (id: string) => ({ id, name: id, query: "", filters: {} });

  test.each([
    ["likes", [sound("1"), sound("2")], [sound("2"), sound("3")], ["1", "2", "3"]],
    ["library", [sound("1")], [sound("1"), sound("4")], ["1", "4"]],
    ["jobs", [job("a")], [job("b"), job("a")], ["a", "b"]],
    ["kits", [kit("a")], [kit("a"), kit("b")], ["a", "b"]],
    ["collections", [collection("a")], [collection("b")], ["a", "b"]],
    ["searches", [search("a")], [search("a"), search("b")], ["a", "b"]],
    ["recent", [sound("1"), sound("2")], [sound("3"), sound("1")], ["3", "1", "2"]],
  ])("%s", (field, stored, page, ids) => {
    const merged = mergeUserData({ ...defaultUserData(), [field]: stored }, { ...defaultUserData(), [field]: page }, false);
    expect(soundIds(merged[field as "likes"])).toEqual(ids);
  });

  test("the stored item wins over the page's item of the same id", () => {
    const stored = { ...defaultUserData(), collections: [{ id: "a", name: "stored", samples: [] }] };
    const page = { ...defaultUserData(), collections: [{ id: "a", name: "page", samples: [] }] };
    expect(mergeUserData(stored, page, false).collections).toEqual(stored.collections);
  });

  test("recent is cut to 100 with the page's items first", () => {
    const stored = { ...defaultUserData(), recent: range(100, 1).map((n) => sound(String(n))) };
    const page = { ...defaultUserData(), recent: [sound("500"), sound("501")] };
    expect(soundIds(mergeUserData(stored, page, false).recent)).toEqual(["500", "501", ...range(98).map(String)]);
  });

  test("products: the page's versions win", () => {
    const merged = mergeUserData(
      { ...defaultUserData(), products: { "1": "1.0", "2": "2.0" } },
      { ...defaultUserData(), products: { "2": "2.1", "3": "3.0" } },
      false
    );
    expect(merged.products).toEqual({ "1": "1.0", "2": "2.1", "3": "3.0" });
  });

  test("dismissed is the union, seenAt the larger", () => {
    const merged = mergeUserData(
      { ...defaultUserData(), dismissed: [1, -1], seenAt: 50 },
      { ...defaultUserData(), dismissed: [-1, 7], seenAt: 20 },
      false
    );
    expect(merged.dismissed).toEqual([1, -1, 7]);
    expect(merged.seenAt).toBe(50);
  });

  const storedPrefs = { ...defaultPrefs(), theme: "light" as const, scale: 1.2 };
  const pagePrefs = { ...defaultPrefs(), autoplay: true };
  test.each([
    ["the page did not touch them: the stored prefs", pagePrefs, false, storedPrefs],
    ["the page changed them: the page's prefs", pagePrefs, true, pagePrefs],
    ["the page changed them back to the defaults: still the page's", defaultPrefs(), true, defaultPrefs()],
  ])("prefs: %s", (_, page, touched, expected) => {
    const merged = mergeUserData({ ...defaultUserData(), prefs: storedPrefs }, { ...defaultUserData(), prefs: page }, touched);
    expect(merged.prefs).toEqual(expected);
  });
});
