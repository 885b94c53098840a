// The pack page against the real catalogue service: the demo drum pack's answer and its folders,
// and following the pack and its genre as the service keeps them.
import { afterAll, beforeAll, expect, test } from "vitest";
import { putCachedPack, readCachedPack, type CacheIo } from "../../src/stored/pageCache";
import { toggleFollow } from "../../src/views/pack/follows";
import { firstGenre, genreFollow, packFollow } from "../../src/views/pack/packHeader";
import { loadPack } from "../../src/views/pack/packLoad";
import { folderChoice, packArrangement } from "../../src/views/pack/packSounds";
import { ViewStore } from "../../src/views/state/ViewStore";
import type { PackPage } from "../../src/types";
import { startCatalogueService, type CatalogueService } from "../support/catalogueService";

const me = { announcements: [], app: { latest: "", updateUrl: "" }, email: "demo@velmoranth.invalid", name: "Demo", watermark: false, plan: { active: true, name: null, expiresAt: null } };

let service: CatalogueService;
beforeAll(async () => {
  service = await startCatalogueService();
}, 60_000);
afterAll(() => service.stop());
const signedIn = () => service.signedIn();

test("the drum pack: stored for the next visit, with its folders", async () => {
  const client = await signedIn();
  const kept = new Map<string, string>();
  const io: CacheIo = { get: async (key) => kept.get(key) ?? null, put: async (key, value) => {
    kept.set(key, value);
    return true;
  } };
  const shown: [string, PackPage][] = [];
  const deps = { readCachedPack: (id: number) => readCachedPack(id, io), pack: (id: number) => client.pack(id), putCachedPack: (id: number, page: PackPage) => putCachedPack(id, page, io) };
  const sink = { show: (page: PackPage, from: string) => shown.push([from, page]), failed: (m: string) => { throw new Error(m); }, current: () => true };
  await loadPack(1, deps, sink);
  expect(shown.map(([from]) => from)).toEqual(["server"]);
  expect([...kept.keys()]).toEqual(["pack:1"]);
  const page = shown[0]![1];
  expect(packArrangement(page.samples, "folders")).toEqual({ arrangement: "folders", switchable: true });
  const { tree } = folderChoice(page.samples, undefined, "");
  expect(tree.children.map((c) => c.name)).toEqual(["Loops", "One-shots"]);
  expect(tree.children[1]!.children.map((c) => c.name)).toEqual(["808s", "Claps", "Hats", "Kicks"]);

  // The next visit shows the stored answer first.
  shown.length = 0;
  await loadPack(1, deps, sink);
  expect(shown.map(([from, p]) => [from, p.pack.id])).toEqual([["cache", 1], ["server", 1]]);
}, 30_000);

test("following the pack and its genre, then unfollowing, as the service keeps them", async () => {
  const client = await signedIn();
  const { pack } = await client.pack(1);
  const store = new ViewStore(me, null, () => {});
  const deps = { setFollow: client.setFollow.bind(client), follows: client.follows.bind(client), notifications: client.notifications.bind(client), now: () => Date.now() };
  await toggleFollow(deps, store, packFollow(pack));
  await toggleFollow(deps, store, genreFollow(firstGenre(pack)));
  expect(await client.follows()).toEqual([{ kind: "pack", value: "1" }, { kind: "genre", value: "Trap" }]);
  expect(store.snapshot().follows).toEqual(await client.follows());
  await toggleFollow(deps, store, packFollow(pack));
  expect(await client.follows()).toEqual([{ kind: "genre", value: "Trap" }]);
  expect(store.snapshot().follows).toEqual([{ kind: "genre", value: "Trap" }]);
}, 30_000);
