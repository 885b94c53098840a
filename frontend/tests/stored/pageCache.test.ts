import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, test, vi } from "vitest";
import { buildHomeSections } from "../../src/api/home";
import { buildAccountRecord, buildPack } from "../../src/api/records";
import { apiBase } from "../../src/config";
import {
  putCachedHome,
  putCachedMe,
  putCachedPack,
  readCachedHome,
  readCachedMe,
  readCachedPack,
} from "../../src/stored/pageCache";
import type { AccountRecord, HomeSection, Pack } from "../../src/types";
import { startLocalDataProgram, type LocalDataProgram } from "../support/localDataProgram";
import { storedSound } from "./fixtures";

let local: LocalDataProgram;
let logged: unknown[][];
let warned: unknown[][];

beforeAll(async () => {
  local = await startLocalDataProgram();
});
afterAll(() => local.close());
beforeEach(() => {
  local.cache.clear();
  local.refuse.clear();
  local.readStatus = null;
  logged = vi.spyOn(console, "log").mockImplementation(() => {}).mock.calls;
  warned = vi.spyOn(console, "warn").mockImplementation(() => {}).mock.calls;
});
afterEach(() => vi.restoreAllMocks());

const me = buildAccountRecord({
  announcements: [{ id: 1, title: "Hi", message: "New", linkUrl: "https://velmoranth.invalid", linkLabel: "Open", tone: "offer" }],
  app: { latest: "0.5.0", updateUrl: "https://velmoranth.invalid/get" },
  email: "ann@example.com", name: "Ann", watermark: false,
  plan: { active: true, name: "Monthly", expiresAt: 1_800_000_000_000 },
}) as AccountRecord;
const pack = buildPack({ id: 7, name: "Midnight Trap", tags: ["dark"], access: "free" }) as Pack;
const home: HomeSection[] = buildHomeSections({
  sections: [
    { id: "featured", title: "Featured", packs: [pack], hasMore: true },
    { id: "banner-3", kind: "banner", title: "New", packs: [], image: "/v1/home/banners/3/image" },
  ],
}, apiBase);

describe("the account", () => {
  test("a stored account reads back as it was put", async () => {
    await putCachedMe(me);
    expect(local.cache.get("me")).toBe(JSON.stringify(me));
    expect(await readCachedMe()).toEqual(me);
    expect([...logged, ...warned]).toEqual([]);
  });

  test('after sign-out "null" is stored and reads as no account, without a log line', async () => {
    await putCachedMe(me);
    await putCachedMe(null);
    expect(local.cache.get("me")).toBe("null");
    expect(await readCachedMe()).toBeNull();
    expect(logged).toEqual([]);
  });

  test("nothing stored is a miss without a log line", async () => {
    expect(await readCachedMe()).toBeNull();
    expect(logged).toEqual([]);
  });

  test.each([
    ["an email that is not text", { ...me, email: 5 }],
    ["no name", { ...me, name: undefined }],
    ["a watermark that is not a flag", { ...me, watermark: "no" }],
    ["no plan object", { ...me, plan: null }],
    ["an app that is an array", { ...me, app: [] }],
    ["announcements that are not a list", { ...me, announcements: {} }],
    ["a list", [me]],
  ])("%s is a miss with the log line", async (_, stored) => {
    local.cache.set("me", JSON.stringify(stored));
    expect(await readCachedMe()).toBeNull();
    expect(logged).toEqual([["Velmoranth: could not read me from memory"]]);
  });

  test.each([
    ["a text that does not parse", () => local.cache.set("me", "{")],
    ["a failing read", () => (local.readStatus = 500)],
  ])("%s is a miss with the log line", async (_, prepare) => {
    prepare();
    expect(await readCachedMe()).toBeNull();
    expect(logged).toEqual([["Velmoranth: could not read me from memory"]]);
  });
});

describe("the home page", () => {
  test("stored sections read back as they were put", async () => {
    await putCachedHome(home);
    expect(await readCachedHome()).toEqual(home);
  });

  test.each([
    ["not a list", { sections: home }],
    ["an entry without a text id", [...home, { id: 4, packs: [] }]],
    ["an entry without a packs list", [...home, { id: "new" }]],
    ["an entry that is not an object", [...home, "featured"]],
  ])("%s is a miss with the log line", async (_, stored) => {
    local.cache.set("home", JSON.stringify(stored));
    expect(await readCachedHome()).toBeNull();
    expect(logged).toEqual([["Velmoranth: could not read home from memory"]]);
  });
});

describe("a pack", () => {
  const page = { pack, samples: [storedSound("1"), storedSound("2")] };

  test("a stored pack reads back under its key", async () => {
    await putCachedPack(7, page);
    expect([...local.cache.keys()]).toEqual(["pack:7"]);
    expect(await readCachedPack(7)).toEqual(page);
    expect(await readCachedPack(8)).toBeNull();
    expect(logged).toEqual([]);
  });

  test("sounds that are no sound records are left out", async () => {
    local.cache.set("pack:7", JSON.stringify({ pack, samples: [storedSound("1"), { id: "x" }] }));
    expect(await readCachedPack(7)).toEqual({ pack, samples: [storedSound("1")] });
  });

  test.each([
    ["another pack's id", { ...page, pack: { ...pack, id: 8 } }],
    ["a pack whose id is not a number", { ...page, pack: { ...pack, id: "7" } }],
    ["no pack", { samples: page.samples }],
    ["a list", [page]],
  ])("%s is a miss with the log line", async (_, stored) => {
    local.cache.set("pack:7", JSON.stringify(stored));
    expect(await readCachedPack(7)).toBeNull();
    expect(logged).toEqual([["Velmoranth: could not read pack:7 from memory"]]);
  });
});

describe("what the program does not keep", () => {
  test.each([
    ["me", () => putCachedMe(me), "Velmoranth: me is too big to keep in memory"],
    ["home", () => putCachedHome(home), "Velmoranth: home is too big to keep in memory"],
    ["a pack", () => putCachedPack(7, { pack, samples: [] }), "Velmoranth: this pack is too big to keep in memory"],
  ])("%s refused is logged as a warning", async (_, put, line) => {
    local.refuse.add("cachePut");
    await put();
    expect(warned).toEqual([[line]]);
    expect(local.cache.size).toBe(0);
  });
});
