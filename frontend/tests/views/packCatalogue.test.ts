// The pack page against the real catalogue service: the demo drum pack's answer and its folders,
// and following the pack and its genre as the service keeps them.
import { spawn, spawnSync, type ChildProcess } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import net from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, expect, test } from "vitest";
import { BackendClient } from "../../src/api/client";
import { putCachedPack, readCachedPack, type CacheIo } from "../../src/stored/pageCache";
import { toggleFollow } from "../../src/views/pack/follows";
import { firstGenre, genreFollow, packFollow } from "../../src/views/pack/packHeader";
import { loadPack } from "../../src/views/pack/packLoad";
import { folderChoice, packArrangement } from "../../src/views/pack/packSounds";
import { ViewStore } from "../../src/views/state/ViewStore";
import type { PackPage } from "../../src/types";

const catalogue = fileURLToPath(new URL("../../../catalogue", import.meta.url));
const python = existsSync("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
const device = { deviceId: "pack-tests-1", deviceName: "Pack tests", token: "", appVersion: "0.4.0", os: "Linux" };
const me = { announcements: [], app: { latest: "", updateUrl: "" }, email: "demo@velmoranth.invalid", name: "Demo", watermark: false, plan: { active: true, name: null, expiresAt: null } };

let folder: string;
let service: ChildProcess | undefined;
let base: string;

async function freePort(): Promise<number> {
  const probe = net.createServer();
  await new Promise<void>((resolve) => probe.listen(0, "127.0.0.1", resolve));
  const { port } = probe.address() as net.AddressInfo;
  await new Promise<void>((resolve) => probe.close(() => resolve()));
  return port;
}

beforeAll(async () => {
  folder = mkdtempSync(join(tmpdir(), "velmoranth-pack-catalogue-"));
  const [apiPort, storagePort] = [await freePort(), await freePort()];
  const env: NodeJS.ProcessEnv = { PATH: process.env.PATH, PYTHONPATH: catalogue, VELMORANTH_CATALOGUE_DATA: join(folder, "data"),
    VELMORANTH_CATALOGUE_API_PORT: String(apiPort), VELMORANTH_CATALOGUE_STORAGE_PORT: String(storagePort) };
  const seeded = spawnSync(python, ["-m", "velmoranth_catalogue", "seed"], { env, encoding: "utf8" });
  if (seeded.status !== 0) throw new Error(`the catalogue could not be seeded:\n${seeded.stdout}${seeded.stderr}`);
  const ready = join(folder, "ready");
  service = spawn(python, ["-m", "velmoranth_catalogue", "serve", "--ready", ready], { env, stdio: "ignore" });
  for (let i = 0; i < 300 && !existsSync(ready); i++) {
    if (service.exitCode !== null) break;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  if (!existsSync(ready)) throw new Error("the catalogue service did not start");
  base = `http://127.0.0.1:${apiPort}`;
}, 60_000);

afterAll(async () => {
  if (service && service.exitCode === null) {
    const exited = new Promise((resolve) => service!.once("exit", resolve));
    service.kill("SIGTERM");
    await exited;
  }
  rmSync(folder, { recursive: true, force: true });
});

async function signedIn(): Promise<BackendClient> {
  const client = new BackendClient(base);
  client.setLocalAccount(device);
  client.setToken(await client.login("demo@velmoranth.invalid", "velmoranth-demo", { deviceName: device.deviceName }));
  return client;
}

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
