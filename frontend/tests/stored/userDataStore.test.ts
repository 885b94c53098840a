import { afterAll, beforeAll, beforeEach, describe, expect, test } from "vitest";
import type { UserData } from "../../src/types";
import { defaultUserData, writeUserDataFile } from "../../src/stored/userData";
import { loadUserData, saveUserData } from "../../src/native/wrapper";
import { saveFailedMessage, UserDataStore, type UserDataIo } from "../../src/stored/userDataStore";
import { startLocalDataProgram, settle, type LocalDataProgram } from "../support/localDataProgram";
import { TestClock } from "../support/testClock";
import { soundIds, storedSound } from "./fixtures";

const ann = "ann@example.com";
let local: LocalDataProgram;
let clock: TestClock;
let page: EventTarget;

beforeAll(async () => {
  local = await startLocalDataProgram();
});
afterAll(() => local.close());
beforeEach(() => {
  local.userData = null;
  local.saved.length = 0;
  local.refuse.clear();
  local.readStatus = null;
  clock = new TestClock();
  page = new EventTarget();
});

const savesOf = () => local.saved.filter((call) => call.name === "saveUserData");
const newStore = (io?: UserDataIo) => new UserDataStore(io, clock, page);
const like = (id: string) => (data: UserData) => ({ ...data, likes: [...data.likes, storedSound(id)] });
const download = (id: string) => (data: UserData) => ({ ...data, library: [...data.library, storedSound(id, { peaks: "" })] });
const savedLikes = (owner = ann) => {
  const accounts = (JSON.parse(local.userData ?? "{}") as { accounts?: Record<string, { likes: { id: string }[] }> }).accounts;
  return soundIds(accounts?.[owner]?.likes ?? []);
};

async function openedStore(): Promise<UserDataStore> {
  const store = newStore();
  await store.open(ann);
  return store;
}

// Each step is [time after the read finished, change]; the table lists when the saves started.
describe("save scheduling, measured from the last save", () => {
  type Step = [number, "light" | "heavy"];
  test.each<[string, Step[], number[]]>([
    ["the first change saves at once", [[0, "light"]], [0]],
    ["a change 30 ms after a save waits until 100 ms after it", [[0, "light"], [30, "light"]], [0, 100]],
    ["a library change 30 ms after a save waits until 1,200 ms after it", [[0, "light"], [30, "heavy"]], [0, 1200]],
    ["changes before the save runs make one save", [[0, "light"], [30, "light"], [60, "light"], [90, "light"]], [0, 100]],
    ["a further change reschedules: a library change after a light one moves the save to 1,200", [[0, "light"], [30, "light"], [60, "heavy"]], [0, 1200]],
    ["a light change after a library change moves it back to 100", [[0, "light"], [30, "heavy"], [60, "light"]], [0, 100]],
    ["a change long after the last save saves at once", [[0, "light"], [5000, "heavy"]], [0, 5000]],
    ["a library change 1,100 ms after a library save waits only what is left", [[0, "heavy"], [1100, "heavy"]], [0, 1200]],
    ["a change just after a save runs waits again", [[0, "light"], [30, "light"], [100, "light"]], [0, 100, 200]],
  ])("%s", async (_, steps, expected) => {
    const saveTimes: number[] = [];
    const store = newStore({
      load: loadUserData,
      save: (text) => (saveTimes.push(clock.now() - start), saveUserData(text)),
    });
    await store.open(ann);
    const start = clock.now();
    steps.forEach(([at, kind], n) => {
      clock.advanceTo(start + at);
      store.update(kind === "heavy" ? download(String(n + 1)) : like(String(n + 1)));
      clock.advance(0);
    });
    clock.advance(10_000);
    await settle();
    expect(saveTimes).toEqual(expected);
    expect(savesOf()).toHaveLength(expected.length);
    expect(savedLikes().length + JSON.parse(local.userData!).accounts[ann].library.length).toBe(steps.length);
  });

  test("the change's kind is seen from the lists it replaces when the caller does not say", async () => {
    const store = await openedStore();
    store.update(like("1"));
    clock.advance(10);
    store.update((data) => ({ ...data, jobs: [{ id: "j", kind: "sync", label: "", ids: [], total: 0, status: "running", createdAt: 0 }] }));
    expect(clock.dueTimes()).toEqual([clock.now() - 10 + 1200]);
    store.update((data) => ({ ...data, seenAt: 5 }), { heavy: true });
    expect(clock.dueTimes()).toEqual([clock.now() - 10 + 1200]);
  });

  test("the save writes the whole file under the account", async () => {
    const store = await openedStore();
    store.update(like("7"));
    clock.advance(0);
    await settle();
    expect(local.userData).toBe(writeUserDataFile(ann, [], { ...defaultUserData(), likes: [storedSound("7")] }));
  });
});

describe("the first read", () => {
  test("nothing is saved before it finished; what the user changed meanwhile is merged and saved", async () => {
    local.userData = writeUserDataFile(ann, [], { ...defaultUserData(), likes: [storedSound("1")] });
    let release = () => {};
    const gate = new Promise<void>((resolve) => (release = resolve));
    const store = newStore({
      load: async () => {
        await gate;
        return local.userData ?? "";
      },
      save: saveUserData,
    });
    const opened = store.open(ann);
    store.update(like("2"));
    store.update((data) => ({ ...data, prefs: { ...data.prefs, theme: "light" } }));
    clock.advance(10_000);
    page.dispatchEvent(new Event("pagehide"));
    store.flush();
    expect(local.saved).toHaveLength(0);
    expect(soundIds(store.current().likes)).toEqual(["2"]);

    release();
    await opened;
    expect(soundIds(store.current().likes)).toEqual(["1", "2"]);
    expect(store.current().prefs.theme).toBe("light");
    clock.advance(0);
    await settle();
    expect(savedLikes()).toEqual(["1", "2"]);
  });

  test("a failed read shows its message and leaves saving off until the store is opened again", async () => {
    local.userData = writeUserDataFile(ann, [], { ...defaultUserData(), likes: [storedSound("1")] });
    local.readStatus = 500;
    const store = newStore();
    await store.open(ann);
    expect(store.error()).toBe("Velmoranth could not read user-data (500)");
    store.update(like("2"));
    clock.advance(10_000);
    page.dispatchEvent(new Event("pagehide"));
    await settle();
    expect(savesOf()).toHaveLength(0);
    expect(savedLikes()).toEqual(["1"]);

    local.readStatus = null;
    await store.open(ann);
    expect(store.error()).toBeNull();
    store.update(like("3"));
    clock.advance(0);
    await settle();
    expect(savedLikes()).toEqual(["1", "3"]);
  });

  test("a damaged file shows the damaged-file message, and the next save replaces it", async () => {
    local.userData = '{"version":3,"accounts":';
    const store = await openedStore();
    expect(store.error()).toMatch(/^Your likes and collections file is damaged: /);
    expect(store.current()).toEqual(defaultUserData());
    clock.advance(10_000);
    expect(savesOf()).toHaveLength(0);
    store.update(like("4"));
    clock.advance(0);
    await settle();
    expect(savedLikes()).toEqual(["4"]);
  });

  test("a file of the earlier form is not rewritten by the read, and is written in the current form on the next change", async () => {
    local.userData = JSON.stringify({ version: 2, likes: [storedSound("1")] });
    const store = await openedStore();
    clock.advance(10_000);
    await settle();
    expect(savesOf()).toHaveLength(0);
    store.update(like("2"));
    clock.advance(0);
    await settle();
    const file = JSON.parse(local.userData!);
    expect(file).toMatchObject({ version: 3, last: ann });
    expect(Object.keys(file.accounts)).toEqual([ann]);
    expect(savedLikes()).toEqual(["1", "2"]);
  });

  test("a second account keeps the first one's record in the file", async () => {
    const store = await openedStore();
    store.update(like("1"));
    clock.advance(0);
    await settle();
    await store.open("bob@example.com");
    expect(store.current().likes).toEqual([]);
    store.update(like("2"));
    clock.advance(2000);
    await settle();
    expect(savedLikes(ann)).toEqual(["1"]);
    expect(savedLikes("bob@example.com")).toEqual(["2"]);
  });
});

describe("writing what is pending when the page goes", () => {
  test.each([
    ["pagehide", (_store: UserDataStore) => page.dispatchEvent(new Event("pagehide"))],
    ["the signed-in view closing", (store: UserDataStore) => store.close()],
    ["the next account's session starting", (store: UserDataStore) => void store.open("bob@example.com")],
  ])("%s writes a pending save at once", async (_, leave) => {
    const store = await openedStore();
    store.update(like("1"));
    clock.advance(0);
    store.update(download("2"));
    expect(clock.dueTimes()).toEqual([clock.now() + 1200]);
    leave(store);
    await settle();
    expect(savesOf()).toHaveLength(2);
    expect(JSON.parse(savesOf()[1]!.params[0] as string).accounts[ann].library).toHaveLength(1);
  });

  test("pagehide without a pending save writes nothing, and after closing the store nothing is written", async () => {
    const store = await openedStore();
    page.dispatchEvent(new Event("pagehide"));
    store.close();
    store.update(like("1"));
    clock.advance(10_000);
    page.dispatchEvent(new Event("pagehide"));
    await settle();
    expect(savesOf()).toHaveLength(0);
  });
});

describe("the answers of the save", () => {
  test("a false answer shows the message", async () => {
    local.refuse.add("saveUserData");
    const store = await openedStore();
    const seen: (string | null)[] = [];
    store.subscribe(() => seen.push(store.error()));
    store.update(like("1"));
    clock.advance(0);
    await settle();
    expect(store.error()).toBe(saveFailedMessage);
    expect(saveFailedMessage).toBe("Could not save your likes and collections.");
    expect(seen.at(-1)).toBe(saveFailedMessage);
    store.dismissError();
    expect(store.error()).toBeNull();
  });

  test("subscribers hear every change and stop hearing once they leave", async () => {
    const store = await openedStore();
    // Taken apart as React's useSyncExternalStore takes them.
    const { subscribe, current } = store;
    const seen: number[] = [];
    const leave = subscribe(() => seen.push(current().likes.length));
    store.update(like("1"));
    store.update((data) => data);
    leave();
    store.update(like("2"));
    expect(seen).toEqual([1]);
  });
});
